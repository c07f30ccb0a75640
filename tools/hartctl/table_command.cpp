// hartctl table: saves and loads an instrument's linearisation table.
#include "file_commands.h"

#include "core/format.h"
#include "data/files/vmt_save_and_loader.h"

#include <cstdio>

namespace {

void Save(InstrumentSession& session, THART_QorGeneric& maker, const FileCommandOptions& o) {
  TVMTSaveAndLoader saver;
  saver.SetDeviceInfo(&maker.GetDeviceIdentData());
  saver.SetSavingVMTHolder(&maker.GetVMTTable());
  saver.SaveAndLoadSettings().SetCRCCheckSumOn(o.Crc);
  SaveAndFinish(session, saver, o.Save);
}

// The pair a failed check of the loaded table names, as the loader's problem with its line.
void NameWrongPair(TVMTHolder& table, TTableCheckError error, TVMTSaveAndLoader& loader) {
  const char* reason = error == tce_TableInputFieldsNotMonotonIncrescen    ? "has a level that does not rise above the pair before it"
                       : error == tce_TableOutputFieldsNotMonotonIncrescen ? "has a volume that does not rise above the pair before it"
                                                                           : nullptr;
  for (int i = 0; reason && i < table.GetTableSize(); ++i)
    if (table.Items(i)->Selected()) loader.NoteLoadedPairProblem(table.Items(i)->NoIndex(), reason);
}

void Load(InstrumentSession& session, THART_QorGeneric& maker, const FileCommandOptions& o) {
  TVMTHolder& table = maker.GetVMTTable();
  TVMTSaveAndLoader loader;
  loader.SetDeviceInfo(&maker.GetDeviceIdentData());
  loader.SetSavingVMTHolder(&table);
  RefuseForeignOrDamagedFiles(loader);
  StopLoadOnSignal(loader, session);
  const int loaded = loader.LoadFromFile(o.Load);
  if (loader.LastErrorCodeATLoad() == FileResult::Stopped) return;  // the stop signal ends the session
  if (loaded == 0) {
    session.Finish(1, LoadRefusal(loader));
    return;
  }
  TTableCheckError error = tce_NoError;
  if (!table.TableCheckIsOk(error, true)) {
    NameWrongPair(table, error, loader);
    const std::string where = loader.LoadProblem().Empty() ? "" : loader.LoadErrorText() + " ";
    session.Finish(1, where + "The table in " + o.Load +
                          " cannot be used: levels and volumes must rise from pair to pair. Nothing was written.");
    return;
  }
  if (!ProvidePasswordWhenLocked(session, maker, o)) return;
  const int pairs = table.GetTableSize();
  maker.PrepareVMTWriteBatch();
  session.RunBatch(sys_stat_SendVMT, [&session, &o, pairs](bool ok) {
    const bool refused = session.RefusedAnswers() > 0;
    std::printf("written=%d refused=%d\n", refused ? 0 : pairs, session.RefusedAnswers());
    std::fflush(stdout);  // the counts come before the reason on a shared terminal or pipe
    if (refused)
      session.Finish(1, RefusedWritesText(session, o, session.RefusedAnswers()) + " The instrument's table may be incomplete.");
    else if (!ok)
      session.Finish(1);
    else
      session.Finish(0);
  });
}

}  // namespace

int RunTable(const FileCommandOptions& options) {
  InstrumentSession session(options.Line, options.Address);
  return session.Run([&](THART_QorGeneric& maker, TDev_HartGeneric&) {
    // The table is read first: a save needs it, and a load learns whether the instrument is locked.
    maker.PrepareVMTReadBatch();
    session.RunBatch(sys_stat_GETVMT, [&session, &maker, &options](bool ok) {
      if (!ok) {
        session.Finish(1, "Reading the linearisation table failed.");
        return;
      }
      if (!options.Save.empty())
        Save(session, maker, options);
      else
        Load(session, maker, options);
    });
  });
}
