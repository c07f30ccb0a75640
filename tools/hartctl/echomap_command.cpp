// hartctl echomap: saves the echo map of an echo-based instrument.
#include "file_commands.h"

#include "data/files/echomap_save_and_loader.h"
#include "devices/hart_qor_gen_with_echo_map.h"

#include <cstdio>

// Reads the echo map in one batch and saves it to the --save file. Every path ends with
// session.Finish, which sets the exit status.
int RunEchomap(const FileCommandOptions& options) {
  InstrumentSession session(options.Line, options.Address);
  return session.Run([&](THART_QorGeneric& maker, TDev_HartGeneric&) {
    // Instruments whose device object does not derive from the echo map class are refused with
    // status 1 before anything is read.
    auto* echo = dynamic_cast<THART_QorGenWithEchoMap*>(&maker);
    if (!echo) {
      session.Finish(1, "This instrument does not deliver an echo map.");
      return;
    }
    echo->PrepareEchomapReadBatch();
    // The callback runs when the batch ends; a false ok means the read failed, and nothing is
    // saved.
    session.RunBatch(sys_stat_ReadingDeviceData, [&session, echo, &options](bool ok) {
      if (!ok) {
        session.Finish(1, "Reading the echo map failed.");
        return;
      }
      TEchomapSaveAndLoader saver;
      saver.SetDeviceInfo(&echo->GetDeviceIdentData());
      saver.SetSavingEchomapHolder(&echo->GetEchoMapHolder());
      // --crc decides whether a checksum is written with the file.
      saver.SaveAndLoadSettings().SetCRCCheckSumOn(options.Crc);
      SaveAndFinish(session, saver, options.Save);
    });
  });
}
