#include "record/archive_settings.h"

// Built in manual mode, then takes every value an auto-mode instance holds.
TCSV_FileSettings::TCSV_FileSettings() : TMyLocalSettingsInfo(LSMode_Manual) {
  Assign(TMyLocalSettingsInfo(LSMode_Auto));
}
