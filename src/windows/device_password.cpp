/*
 * Asks instrument passwords through the prompt service and hands each answer to the instrument
 * object, reporting results through callbacks rather than return values. Ask wraps each question
 * so the answer is dropped when its parent window has gone. The locked check comes first, and a
 * new password is asked only after the current one has been given.
 */
#include "windows/device_password.h"

#include <QPointer>
#include <QWidget>

#include "devices/hart_qor_generic.h"
#include "windows/prompt_service.h"

namespace {

void Ask(PasswordKind kind, QWidget* parent, std::function<void(int password)> answer) {
  QPointer<QWidget> guard(parent);
  const bool hadParent = parent != nullptr;
  PromptService::Instance().AskDevicePassword(PasswordRequest{kind, parent},
                                              [guard, hadParent, answer = std::move(answer)](int password) {
                                                // A null parent was never guarded, so only a parent
                                                // that existed and was destroyed drops the answer;
                                                // `answer` is then never called.
                                                if (hadParent && !guard) return;
                                                answer(password);
                                              });
}

}  // namespace

void AskDevicePasswordIfLocked(const TFindInstrument& device, QWidget* parent, std::function<void(bool go)> go) {
  THART_QorGeneric* now = device();
  if (!now) return go(false);
  if (!now->DeviceIsLocked()) return go(true);
  Ask(PasswordKind::Current, parent, [device, go = std::move(go)](int password) {
    // A negative password means cancel; otherwise the instrument is looked up again, since it may
    // have gone while the question was open.
    THART_QorGeneric* found = password < 0 ? nullptr : device();
    if (!found) return go(false);
    found->SetPassword(static_cast<std::uint16_t>(password));
    go(true);
  });
}

void AskDevicePasswordIfLocked(THART_QorGeneric& device, QWidget* parent, std::function<void(bool go)> go) {
  AskDevicePasswordIfLocked([&device] { return &device; }, parent, std::move(go));
}

void AskNewDevicePassword(THART_QorGeneric& device, QWidget* parent, std::function<void(bool go)> go) {
  QPointer<QWidget> guard(parent);
  AskDevicePasswordIfLocked(device, parent, [&device, parent, guard, go = std::move(go)](bool current) {
    if (!current) return go(false);
    // The second question is skipped, without calling go, when the parent closed while the first
    // one was open.
    if (parent && !guard) return;
    Ask(PasswordKind::New, parent, [&device, go](int password) {
      if (password < 0) return go(false);
      device.SetNewPassword(static_cast<std::uint16_t>(password));
      go(true);
    });
  });
}
