/*
 * Reads and writes the docking keys of tool windows and the keys of the main window, and places
 * the settings file. The constructor finds the configuration folder, creates the application
 * folder and probes it by creating a file exclusively. Any failure is kept in problem_, which
 * makes Save refuse, while Load still reads whenever a file name was set.
 */
#include "shell/program_settings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool LoadDockedSettings(const IniFile& ini, const std::string& section, TOneDockedSettingsPersistent& state) {
  if (!ini.SectionExists(section)) return false;
  // A missing key gives -1. Since that is not 0, the Width and Height keys are chosen below.
  state.FDockedStateIndex = static_cast<int>(ini.ReadInteger(section, "Docked_State_Index", -1));
  state.FAutoHide = ini.ReadBool(section, "Auto_Hide", false);
  // An auto-hidden window becomes visible whatever the caller pre-filled.
  if (state.FAutoHide) state.FVisible = true;
  state.FTop = static_cast<int>(ini.ReadInteger(section, "Top", state.FTop));
  state.FLeft = static_cast<int>(ini.ReadInteger(section, "Left", state.FLeft));
  // Only a floating window (index 0) takes its size from the Original_ keys. Docked and unknown
  // states use Width and Height.
  if (state.FDockedStateIndex != 0) {
    state.FWidth = static_cast<int>(ini.ReadInteger(section, "Width", state.FWidth));
    state.FHeight = static_cast<int>(ini.ReadInteger(section, "Height", state.FHeight));
  } else {
    state.FWidth = static_cast<int>(ini.ReadInteger(section, "Original_Width", state.FWidth));
    state.FHeight = static_cast<int>(ini.ReadInteger(section, "Original_Height", state.FHeight));
  }
  // The float position falls back to the Top and Left just read, not to the pre-filled float
  // values.
  state.FFloatTop = static_cast<int>(ini.ReadInteger(section, "Float_Top", state.FTop));
  state.FFloatLeft = static_cast<int>(ini.ReadInteger(section, "Float_Left", state.FLeft));
  return true;
}

void SaveDockedSettings(IniFile& ini, const std::string& section, const TOneDockedSettingsPersistent& state) {
  ini.WriteInteger(section, "Docked_State_Index", state.FDockedStateIndex);
  ini.WriteBool(section, "Auto_Hide", state.FAutoHide);
  ini.WriteInteger(section, "Top", state.FTop);
  ini.WriteInteger(section, "Left", state.FLeft);
  ini.WriteInteger(section, "Width", state.FWidth);
  ini.WriteInteger(section, "Height", state.FHeight);
  // Both key pairs get the same size, so whichever pair the next load picks, it sees this size.
  ini.WriteInteger(section, "Original_Width", state.FWidth);
  ini.WriteInteger(section, "Original_Height", state.FHeight);
  // The float keys are kept only while the window floats. Otherwise they are deleted, so the next
  // load falls back to Top and Left.
  if (state.FDockedStateIndex == 0) {
    ini.WriteInteger(section, "Float_Top", state.FFloatTop);
    ini.WriteInteger(section, "Float_Left", state.FFloatLeft);
  } else {
    ini.DeleteKey(section, "Float_Top");
    ini.DeleteKey(section, "Float_Left");
  }
}

TProgramSettings::TProgramSettings(const EnvLookup& env) {
  const std::string folder = UserConfigFolder(env);
  if (folder.empty()) {
    problem_ = "No configuration folder was found (neither XDG_CONFIG_HOME nor HOME is set).";
    return;
  }
  const std::string appFolder = folder + "/" + kAppFolder;
  // The file name is set before the folder checks, so Load can still read an existing file when
  // the folder turns out not to be writable.
  ini_.SetFileName(appFolder + "/" + kFileName);
  std::string error;
  if (!MakeFolders(appFolder, &error)) {
    problem_ = "The folder " + appFolder + " cannot be made: " + error;
    return;
  }
  // The folder must take a new file (the settings are written beside the file, then renamed).
  const std::string probe = appFolder + "/chk.tmp";
  // With O_EXCL, creation fails instead of opening an existing file. EEXIST is not taken as a
  // failure, and such a file is then neither closed nor removed.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno != EEXIST) {
    problem_ = "The folder " + appFolder + " cannot be written: " + std::strerror(errno);
    return;
  }
  if (fd >= 0) {
    ::close(fd);
    ::unlink(probe.c_str());
  }
}

void TProgramSettings::Load() {
  // The name is empty when no configuration folder was found. The content then stays empty, and
  // every read gives its default.
  if (ini_.FileName().empty()) return;
  ini_.Load();
}

bool TProgramSettings::Save(std::string* error) {
  if (!Writable()) {
    if (error) *error = problem_;
    return false;
  }
  return ini_.Save(error);
}

TMainFormSettings TProgramSettings::ReadMainForm(bool logFormOn) const {
  TMainFormSettings s;
  s.MainLogVisible = ini_.ReadBool(kMainSection, "Main_Log_Visible", logFormOn);
  s.NodeLogVisible = ini_.ReadBool(kMainSection, "Node_Log_Visible", false);
  s.NodeLogDefaultDocked = static_cast<int>(ini_.ReadInteger(kMainSection, "Node_Log_Default_Docked_State_Index", 3));
  // Without the key, the struct's default stays in place.
  if (ini_.ValueExists(kMainSection, "Project_Form_Visible"))
    s.ProjectFormVisible = ini_.ReadBool(kMainSection, "Project_Form_Visible", true);
  s.OnlyBeStartOnce = ini_.ReadBool(kMainSection, "Only_be_start_once", true);
  s.Language = ini_.ReadString(kMainSection, "Language");
  return s;
}

// Main_Log_Visible and Only_be_start_once are read but not written here, so the file keeps their
// values as they are.
void TProgramSettings::WriteMainForm(const TMainFormSettings& s, const std::string& programVersion) {
  ini_.WriteString(kMainSection, "Program_Version", programVersion);
  ini_.WriteBool(kMainSection, "Node_Log_Visible", s.NodeLogVisible);
  ini_.WriteInteger(kMainSection, "Node_Log_Default_Docked_State_Index", s.NodeLogDefaultDocked);
  ini_.WriteBool(kMainSection, "Project_Form_Visible", s.ProjectFormVisible);
  ini_.WriteString(kMainSection, "Language", s.Language);
}
