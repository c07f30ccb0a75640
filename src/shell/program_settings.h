#pragma once
// The program's settings file: where it lives (the per-user configuration folder, never a shared
// temporary folder), whether it can be written, and the keys of the main window's sections. The
// docking keys of a tool window are read and written here; the window layer turns them into dock
// places.
#include <string>

#include "core/config_path.h"
#include "core/ini_file.h"

// Docking state of one tool window ("Docked_State_Index": 0 floating, 1 left, 2 right, 3 bottom,
// -1 elsewhere).
struct TOneDockedSettingsPersistent {
  int FDockedStateIndex = -1;
  bool FAutoHide = false;
  bool FVisible = false;
  int FTop = 0, FLeft = 0, FWidth = 0, FHeight = 0;
  int FFloatTop = 0, FFloatLeft = 0;
};

// False when the section is missing; `state` comes pre-filled with the window's bounds and the
// configured visibility, and keeps what the file does not say.
bool LoadDockedSettings(const IniFile& ini, const std::string& section, TOneDockedSettingsPersistent& state);
void SaveDockedSettings(IniFile& ini, const std::string& section, const TOneDockedSettingsPersistent& state);

// The main window's own keys of section "MainForm".
struct TMainFormSettings {
  bool MainLogVisible = false;
  bool NodeLogVisible = false;
  int NodeLogDefaultDocked = 3;
  bool ProjectFormVisible = true;
  bool OnlyBeStartOnce = true;
  std::string Language;  // empty: the system's
};

class TProgramSettings {
public:
  static constexpr const char* kAppFolder = "hartdesk";
  static constexpr const char* kFileName = "hartdesk.ini";
  static constexpr const char* kMainSection = "MainForm";

  // Finds the file in the configuration folder, makes the folder and checks that it can be
  // written. When it cannot, WriteProblem() says why; the program then runs with defaults and
  // never writes (nor falls back to another folder).
  explicit TProgramSettings(const EnvLookup& env = {});

  const std::string& FileName() const { return ini_.FileName(); }
  bool Writable() const { return problem_.empty(); }
  const std::string& WriteProblem() const { return problem_; }

  // Reads the file (a missing one leaves the content empty: every value its default).
  void Load();
  // Writes atomically; false (with the reason) when it could not.
  bool Save(std::string* error = nullptr);

  IniFile& Ini() { return ini_; }
  const IniFile& Ini() const { return ini_; }

  // `logFormOn`: the "LOG_FORM_ON" start option, which "Main_Log_Visible" in the file overrides.
  TMainFormSettings ReadMainForm(bool logFormOn) const;
  void WriteMainForm(const TMainFormSettings& settings, const std::string& programVersion);

private:
  IniFile ini_;
  std::string problem_;
};
