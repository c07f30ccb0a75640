// hartctl params: lists, saves and loads an instrument's numbered parameters.
#include "file_commands.h"

#include "core/format.h"
#include "data/files/file_values.h"
#include "data/files/parameter_save_and_loader.h"
#include "data/parameters/param_number_format.h"

#include <cstdio>
#include <cstring>

namespace {

// Parameters of integer value type are shown through TruncParamValue as whole numbers, and every
// other type with two decimals and '.' as the separator. The same rule formats min and max, so the
// bounds always match how the value is shown.
std::string NumberText(const TParameterItem& item, float value) {
  return item.ValueType() == t_pvalue_integer ? std::to_string(TruncParamValue(value)) : FormatFixed(value, 2, '.');
}

std::string ValueText(const TParameterItem& item) {
  // Secret parameters are masked before any type test, so neither their string nor their number is
  // ever printed.
  if (TParameterSaveAndLoader::IsSecretParameter(item)) return "**";
  if (item.ValueType() == t_pvalue_string4 || item.ValueType() == t_pvalue_string) return "\"" + item.ValueInStr() + "\"";
  return NumberText(item, item.Value());
}

// One line per parameter: unused items and items the reader got no answer for are skipped. A
// parameter counts as editable only when it is not read-only and not in the hidden group.
void PrintList(const TParameterHolder& list) {
  const TParameterItems& items = list.Parameters();
  for (int i = 0; i < items.Count(); ++i) {
    const TParameterItem& item = items[i];
    if (!item.Used() || !ParameterReader::Answered(item)) continue;
    const bool editable = !item.ReadOnlyParameter() && item.ParamGroup() != pt_Hidden;
    std::printf("%s value=%s unit=%s min=%s max=%s editable=%s name=\"%s\"\n", item.DisplayName().c_str(),
                ValueText(item).c_str(), item.ValueUnitDim().c_str(), NumberText(item, item.MinValue()).c_str(),
                NumberText(item, item.MaxValue()).c_str(), editable ? "yes" : "no", item.Name().c_str());
  }
}

// The saver is scoped to the selected parameters of this list and tagged with the instrument's
// identity. The checksum is written only when the Crc option asks for it. Writing the file to
// o.Save and the session's result are left to SaveAndFinish.
void Save(InstrumentSession& session, THART_QorGeneric& maker, TParameterHolder& list, const FileCommandOptions& o) {
  TParameterSaveAndLoader saver;
  saver.SetDeviceInfo(&maker.GetDeviceIdentData());
  saver.SetSaveLoadParameterHolder(&list);
  saver.SaveAndLoadSettings().SetSavedModeSettings(SL_DownloadUploadSelected_param);
  saver.SaveAndLoadSettings().SetCRCCheckSumOn(o.Crc);
  SaveAndFinish(session, saver, o.Save);
}

// Configures the loader and its hooks, then reads o.Load. It classifies the result, compares each
// accepted value with the instrument's table, and writes only the differences in one batch.
void Load(InstrumentSession& session, THART_QorGeneric& maker, TParameterHolder& list, const FileCommandOptions& o) {
  TParameterSaveAndLoader loader;
  loader.SetDeviceInfo(&maker.GetDeviceIdentData());
  loader.SetSaveLoadParameterHolder(&list);
  RefuseForeignOrDamagedFiles(loader);
  // A stop signal during loading shows up as FileResult::Stopped below.
  StopLoadOnSignal(loader, session);
  // Only parameters the instrument has are taken; a whole-number parameter takes no fraction,
  // whatever type the file gives the value.
  loader.OnParameterMatchingCheck = [](TParameterSaveAndLoader&, TParameterItem& item, int& status,
                                       TParameterItem* target) {
    // An item is unchecked here when the instrument never answered for it, so the write loop below
    // skips it.
    if (target && !ParameterReader::Answered(*target)) {
      status = pstNotFound;
      item.SetChecked(false);
    } else if (target && target->ValueType() == t_pvalue_integer && item.ValueType() != t_pvalue_string &&
               item.ValueType() != t_pvalue_string4 && !WholeNumberFault(item.Value()).empty()) {
      // For example, a value of 2.5 from the file is refused for an integer parameter.
      // String-typed file values are not tested here.
      status = pstValueError;
    }
  };
  // A value the instrument refuses refuses the file; read-only parameters and those the
  // instrument lacks are left out.
  loader.OnParameterMatchingError = [&loader](TParameterSaveAndLoader&, TParameterHolder&, TApplyParameters& answer,
                                              TParameterHolder&) {
    // The loader is captured by reference. This hook runs only inside LoadFromFile below, while
    // the loader still exists.
    answer = loader.LoadProblem().Empty() ? mApplyParameter : mEmptyParameter;
  };
  // taken is the count LoadFromFile returns. When it is zero, the write loop below runs no
  // iteration.
  const int taken = loader.LoadFromFile(o.Load);
  const int code = loader.LastErrorCodeATLoad();
  if (code == FileResult::Stopped) return;  // the stop signal ends the session
  const bool acceptedWithoutChecksum = code == FileResult::ChecksumMismatch && loader.LoadedChecksum() < 0;
  // A file for another instrument type gets its own message naming both type IDs and names, with
  // exit status 1.
  if (code == FileResult::DeviceMismatch) {
    const TDeviceIdentData& file = loader.LoadedDeviceInfo();
    const TDeviceIdentData& own = maker.GetDeviceIdentData();
    session.Finish(1, Format("The file %s is for instrument type %d (%s), this instrument is type %d (%s). Nothing was "
                             "written.",
                             {o.Load, file.GetTypeID(), file.GetTypeName(), own.GetTypeID(), own.GetTypeName()}));
    return;
  }
  // Any load problem, or an error code outside the tolerated case, ends the session before the
  // instrument's table is touched.
  if (!loader.LoadProblem().Empty() || (code != 0 && !acceptedWithoutChecksum)) {
    session.Finish(1, LoadRefusal(loader));
    return;
  }
  // The values that differ from the instrument's are written.
  int changed = 0;
  // Check marks are cleared first, so that only the values changed by this load are flagged for
  // the write batch.
  maker.ClearParamTableChecked();
  TParameterItems& items = list.Parameters();
  for (int i = 0; taken > 0 && i < items.Count(); ++i) {
    const TParameterItem& item = items[i];
    const int n = item.ParameterNumberID();
    // Numbers outside 0..kParamCount-1 are skipped to keep the GetParam and SetParam indices in
    // range.
    if (!item.Checked() || n < 0 || n >= THART_QorGeneric::kParamCount) continue;
    const float current = maker.GetParam(n).Value, wanted = item.Value();
    // The bit patterns are compared, not the float values. A NaN equal to the instrument's NaN
    // counts as unchanged, while 0.0 against -0.0 counts as a change.
    if (std::memcmp(&current, &wanted, sizeof current) == 0) continue;
    maker.SetParam(n, item.Value());
    maker.SetParamChecked(n, true);
    ++changed;
  }
  // When nothing differs, the command exits 0 without asking for a password or sending a batch.
  if (changed == 0) {
    std::printf("written=0 refused=0\n");
    session.Finish(0);
    return;
  }
  if (!ProvidePasswordWhenLocked(session, maker, o)) return;
  maker.PrepareParamWriteBatch();
  // written is changed minus the refused answers, floored at 0. For example, 5 changed values with
  // 2 refusals print written=3 refused=2 and exit 1.
  session.RunBatch(sys_stat_SendParams, [&session, &o, changed](bool ok) {
    const int refusedWrites = session.RefusedAnswers();
    std::printf("written=%d refused=%d\n", std::max(0, changed - refusedWrites), refusedWrites);
    std::fflush(stdout);  // the counts come before the reason on a shared terminal or pipe
    if (refusedWrites > 0)
      session.Finish(1, RefusedWritesText(session, o, changed));
    else
      session.Finish(ok ? 0 : 1);
  });
}

}  // namespace

// ParameterReader reads the list first, and the command runs only in its completion callback. The
// choice follows this order: List, then a non-empty Save path, then Load.
int RunParams(const FileCommandOptions& options) {
  InstrumentSession session(options.Line, options.Address);
  ParameterReader reader(session);
  return session.Run([&](THART_QorGeneric& maker, TDev_HartGeneric& descriptor) {
    TParameterHolder& list = descriptor.GetDeviceParametersData();
    reader.Read(maker, list, [&session, &maker, &list, &options] {
      if (options.List) {
        PrintList(list);
        session.Finish(0);
      } else if (!options.Save.empty()) {
        Save(session, maker, list, options);
      } else {
        Load(session, maker, list, options);
      }
    });
  });
}
