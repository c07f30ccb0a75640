// Every model's embedded parameter list, with values inside its limits, saved in each form and
// loaded back into a fresh copy of the list: every writable item comes back with its value.
#include "data/files/parameter_save_and_loader.h"

#include "file_test_support.h"

#include <gtest/gtest.h>

namespace {

// A value inside the item's limits that differs from a fresh list's value.
void SetTestValue(TParameterItem& item, int i) {
  if (item.ValueType() == t_pvalue_string4) return item.SetValueInStr(i % 2 ? "AB" : "XY1");
  if (item.ValueType() == t_pvalue_string) return item.SetValueInStr("text " + std::to_string(i));
  float value = item.MaxValueCheck() && item.MinValueCheck() ? (item.MinValue() + item.MaxValue()) / 2
                                                             : item.DefaultValue() + 1.25f;
  if (item.MinValueCheck() && value < item.MinValue()) value = item.MinValue();
  if (item.MaxValueCheck() && value > item.MaxValue()) value = item.MaxValue();
  if (item.ValueType() == t_pvalue_integer) value = static_cast<float>(static_cast<long long>(value));
  item.SetValue(value);
}

class ModelListRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(ModelListRoundTrip, EveryFormGivesTheSameValues) {
  ScratchFolder dir;
  TParameterHolder source, target;
  ASSERT_GT(source.LoadFromParameterList(GetParam()), 0);
  TParameterItems& items = source.Parameters();
  for (int i = 0; i < items.Count(); ++i) SetTestValue(items[i], i);
  TDeviceIdentData device;
  TMyLocalSettingsInfo settings = FixedSettings(',');
  TParameterSaveAndLoader saver, loader;
  for (TParameterSaveAndLoader* s : {&saver, &loader}) {
    s->SetDeviceInfo(&device);
    s->SetLocalSettings(&settings);
    s->SaveAndLoadSettings().SetSavedModeSettings(SL_All_param);
  }
  saver.SetSaveLoadParameterHolder(&source);
  loader.SetSaveLoadParameterHolder(&target);
  for (const char* name : {"list.par", "list.xml", "list.csv", "list.txt"}) {
    target.LoadFromParameterList(GetParam());
    ASSERT_GT(saver.SaveToFile(dir / name, true), 0) << name;
    loader.LoadFromFile(dir / name);
    EXPECT_EQ(0, loader.LastErrorCodeATLoad()) << name;
    for (int i = 0; i < items.Count(); ++i) {
      const TParameterItem& from = items[i];
      const TParameterItem& to = *target.Parameters().GetItemByPID(from.ParameterNumberID());
      if (!from.Used() || TParameterSaveAndLoader::IsSecretParameter(from)) continue;
      if (from.ReadOnlyParameter()) {
        EXPECT_NE(pstValidated, to.StatusIndex()) << name << " " << from.DisplayName();
        continue;
      }
      EXPECT_EQ(pstValidated, to.StatusIndex()) << name << " " << from.DisplayName();
      EXPECT_FLOAT_EQ(from.Value(), to.Value()) << name << " " << from.DisplayName();
      EXPECT_EQ(from.ValueInStr(), to.ValueInStr()) << name << " " << from.DisplayName();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, ModelListRoundTrip,
                         ::testing::Values("DevQorGeneric_ParameterList", "DevQorUE500_ParameterList",
                                           "DevQorUP500_ParameterList", "DevQorK210_ParameterList",
                                           "DevQorHL600_ParameterList"));

}  // namespace
