/*
 * Test implementations of what a device descriptor talks to. FakeNetwork records the event links
 * registered with it and the status reads asked of it, and pushes idle changes to those links.
 * FakeTranslator answers text lookups from a map and counts them. FakeWindow appends one
 * "class:action" entry per call to a log it shares with the others. TranslatorScope and
 * WindowScope install the translator and the window factories for one test and remove them when
 * destroyed, so they must exist before any descriptor meant to use them, and WindowScope owns the
 * log that every window it makes writes into.
 */
#pragma once
// Stand-ins for what surrounds a descriptor: its network, the translation and the windows.
#include <map>
#include <string>
#include <vector>

#include "devices/dev_hart_generic.h"
#include "devices/dev_owner_network.h"
#include "devices/dev_text_translator.h"
#include "devices/dev_windows.h"

namespace dev_test {

class FakeNetwork : public TDevOwnerNetwork {
public:
  // Returned by IsSystemIdle; assigning it directly changes the answer without notifying any link,
  // unlike SetIdle.
  bool idle = true;
  std::vector<TDevNetworkEventLink*> links;
  std::vector<std::pair<int, int>> statusRuns;  // (node, device) of each status read started

  bool IsSystemIdle() const override { return idle; }
  void RegisterDevLink(TDevNetworkEventLink* link) override { links.push_back(link); }
  // std::erase removes every copy of the pointer, so a link registered twice is gone after one
  // unregister.
  void UnRegisterDevLink(TDevNetworkEventLink* link) override { std::erase(links, link); }
  bool RunDeviceStatusBatch(int NodeID, int DevID) override {
    statusRuns.emplace_back(NodeID, DevID);
    // Always reports the batch as started, so tests only check the recorded (node, device) pairs.
    return true;
  }
  void SetIdle(bool on) {
    idle = on;
    // Iterates over a copy so a handler that registers or unregisters a link cannot invalidate the
    // loop; links without an OnSystemStatusChanged handler are skipped.
    for (auto* link : std::vector(links))
      if (link->OnSystemStatusChanged) link->OnSystemStatusChanged(on);
  }
};

class FakeTranslator : public TDevTextTranslator {
public:
  // Both IDs start equal; tests change current so that it differs from native, which is what makes
  // a descriptor translate.
  std::uint32_t native = 0x409, current = 0x409;
  std::map<std::string, std::string> texts;
  // Mutable so the const Translate can count calls; tests compare it before and after an action to
  // show that no lookup happened.
  mutable int lookups = 0;
  std::uint32_t NativeLanguageID() const override { return native; }
  std::uint32_t CurrentLanguageID() const override { return current; }
  bool Translate(const std::string& key, std::string& text) const override {
    ++lookups;
    const auto it = texts.find(key);
    // A missing key returns false and leaves text unchanged.
    if (it == texts.end()) return false;
    text = it->second;
    return true;
  }
};

// Installs a translator for one test.
class TranslatorScope {
public:
  // Only one translator is installed at a time; the destructor sets nullptr rather than restoring
  // an earlier one.
  explicit TranslatorScope(TDevTextTranslator* t) { SetDevTextTranslator(t); }
  ~TranslatorScope() { SetDevTextTranslator(nullptr); }
};

// A window that records what the descriptor asks of it into a shared log.
class FakeWindow : public TDevWindow {
public:
  // The log is held by reference, so it must outlive the window; WindowScope's log does.
  FakeWindow(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  // Logging on destruction lets tests see when, and in what order, the descriptor deletes its
  // windows.
  ~FakeWindow() override { log_.push_back(name_ + ":freed"); }
  void ShowWindow() override { visible_ = true; log_.push_back(name_ + ":show"); }
  void HideWindow() override { visible_ = false; log_.push_back(name_ + ":hide"); }
  bool IsWindowVisible() const override { return visible_; }
  void RefreshValues() override { log_.push_back(name_ + ":refresh"); }
  // Logs ":error <text>" when on and ":ok" when off; the text is ignored when off.
  void SetErrorMode(bool on, const std::string& text) override { log_.push_back(name_ + (on ? ":error " + text : ":ok")); }
  void DetachNotifications() override { log_.push_back(name_ + ":detach"); }
  void UpdateStatusPanel(const THART_ResponsesCode_ErrorStatus&) override { log_.push_back(name_ + ":panel"); }
  void UpdateProgFields(TProgWinFields group) override {
    log_.push_back(name_ + ":fields" + std::to_string(static_cast<int>(group)));
  }
  void SetAutoRefreshEnabled(bool on) override { log_.push_back(name_ + (on ? ":auto" : ":manual")); }
  void SetFirstRefreshDisabled(bool on) override {
    // Only logs when on, so a window made without the request leaves no ":nofirst" entry.
    if (on) log_.push_back(name_ + ":nofirst");
  }
  void ShowStatusHolder(const TBaseStatusAndErrorHolder&) override { log_.push_back(name_ + ":holder"); }
  void ShowMakerStatus(std::uint32_t status) override {
    log_.push_back(name_ + ":maker" + std::to_string(status));
  }

private:
  std::string name_;
  std::vector<std::string>& log_;
  bool visible_ = false;
};

// Registers a fake factory for every window class the descriptors name; the windows log under
// their class names.
class WindowScope {
public:
  std::vector<std::string> log;
  WindowScope() {
    const std::pair<TDevWindowKind, const char*> classes[] = {
        {dwk_Prog, "THARTGenericPrgWForm"},
        {dwk_Prog, "THARTQorGenericPrgWForm"},
        {dwk_Prog, "THARTQorUE500PrgWForm"},
        {dwk_Prog, "THARTQorUE500FerrikPrgWForm"},
        {dwk_Meas, "THARTGenericMeasWForm"},
        {dwk_Meas, "THARTQorGenericMeasWForm"},
        {dwk_Meas, "THARTQorUE500MeasWForm"},
        {dwk_Trend, "THARTGenTrendWindow"},
        {dwk_Trend, "THARTQorGenTrendWindow"},
        {dwk_Status, "TH7GenAStatusForm"},
        {dwk_Status, "TQorGenDeviceStatusANDErrorForm"},
        {dwk_Status, "TQorUE500DeviceStatusANDErrorForm"},
    };
    for (const auto& [kind, name] : classes) {
      const std::string windowClass = name;
      // windowClass is captured by value so each factory keeps its own name after the loop;
      // capturing this makes every window write into this scope's log, so the scope must outlive
      // the descriptors holding these windows. ":made" is logged before the window exists.
      TDevWindowFactories::Register(kind, windowClass, [this, windowClass](TDev_HartGeneric&, const TDevWindowPlace&) {
        log.push_back(windowClass + ":made");
        return std::make_unique<FakeWindow>(windowClass, log);
      });
    }
  }
  // Clear removes every factory, including any a test registered itself.
  ~WindowScope() { TDevWindowFactories::Clear(); }
  // Returns the entries so far and empties the log, so each check sees only what happened since
  // the previous Take.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};

}  // namespace dev_test
