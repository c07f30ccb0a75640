// Parameter files at scale: a list of 10 000 items (reals, integers and texts, every tenth with
// enforced limits) is saved in each form and loaded back into a list of the same description, so
// the whole load runs: reading, matching against the target list and take-over. Loads of 2 000
// and of 16 000 items (near the most a file may hold) show that a load grows with the file, not
// faster.
//
// Counters: items (taken over per load, or written per save), bytes (file size).
#include "data/files/parameter_save_and_loader.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

constexpr int kItems = 10000;  // what a save writes

void FillList(TParameterHolder& holder, bool withValues, int count) {
  TParameterItems& items = holder.Parameters();
  items.BeginUpdate();
  for (int i = 0; i < count; ++i) {
    TParameterItem& item = items.AddUsed();
    item.SetParameterNumberID(i);
    item.SetName("Parameter " + std::to_string(i));
    const TParamValueType type = i % 5 == 3 ? t_pvalue_string : i % 5 == 4 ? t_pvalue_integer : t_pvalue_single;
    item.SetValueType(type);
    if (i % 10 == 0) {
      item.SetMaxValue(1e6f);
      item.SetMaxValueCheck(true);
    }
    if (!withValues) continue;
    if (type == t_pvalue_string)
      item.SetValueInStr("text " + std::to_string(i));
    else
      item.SetValue(type == t_pvalue_integer ? static_cast<float>(i) : static_cast<float>(i) * 0.25f);
  }
  items.EndUpdate();
}

struct Setup {
  Setup(const char* extension, int count = kItems)
      : path(std::filesystem::temp_directory_path() / ("parameter_file_bench" + std::string(extension))) {
    FillList(source, true, count);
    FillList(target, false, count);
    device.SetTypeID(3);
    settings.SetDecimalSeparator('.');
    settings.SetListItemSeparator(',');
    for (TParameterSaveAndLoader* s : {&saver, &loader}) {
      s->SetDeviceInfo(&device);
      s->SetLocalSettings(&settings);
      s->SaveAndLoadSettings().SetSavedModeSettings(SL_All_param);
      s->SaveAndLoadSettings().SetCRCCheckSumOn(true);
    }
    saver.SetSaveLoadParameterHolder(&source);
    loader.SetSaveLoadParameterHolder(&target);
  }
  ~Setup() { std::filesystem::remove(path); }

  std::filesystem::path path;
  TParameterHolder source, target;
  TDeviceIdentData device;
  TMyLocalSettingsInfo settings{LSMode_Manual};
  TParameterSaveAndLoader saver, loader;
};

const char* kExtensions[] = {".par", ".xml", ".csv", ".txt"};

void BM_SaveParameterFile(benchmark::State& state) {
  Setup s(kExtensions[state.range(0)]);
  int written = 0;
  for (auto _ : state) written = s.saver.SaveToFile(s.path, true);
  state.counters["items"] = written;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(s.path));
  state.SetLabel(kExtensions[state.range(0)]);
  if (written != kItems) state.SkipWithError("not every item was written");
}

void BM_LoadParameterFile(benchmark::State& state) {
  const int count = static_cast<int>(state.range(1));
  Setup s(kExtensions[state.range(0)], count);
  s.saver.SaveToFile(s.path, true);
  int taken = 0;
  for (auto _ : state) taken = s.loader.LoadFromFile(s.path);
  state.counters["items"] = taken;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(s.path));
  state.SetLabel(kExtensions[state.range(0)]);
  if (taken != count) state.SkipWithError("not every item was taken over");
}

}  // namespace

BENCHMARK(BM_SaveParameterFile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadParameterFile)->ArgsProduct({{0, 1, 2, 3}, {2000, 16000}})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
