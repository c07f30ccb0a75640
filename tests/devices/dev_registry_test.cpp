/*
 * Tests the registry that maps a factory code and a device type to a descriptor class, and the
 * descriptors it builds. Selection depends on where the codes come from: an instrument found on a
 * line gets a ddc_HartQorFerrik class, while the same codes in a parameter file give the plain
 * model, the maker's generic class, or nothing. Creation is checked for each class's fixed names,
 * parameter count and window classes, for the protocol class of its instrument, for line
 * descriptors registering one link with their network and removing it on destruction, and for a
 * descriptor whose parameter list resource is absent not being created.
 */
#include "devices/dev_registry.h"

#include <gtest/gtest.h>

#include "dev_fakes.h"
#include "devices/dev_hart_qor_models.h"

namespace {

struct SelectCase {
  int factory, type;
  TDevDescriptorClass network;  // instrument found on a line
  TDevDescriptorClass file;     // parameter file opened without a line
};

TEST(DevRegistry, SelectionForALineAndForAFile) {
  // Factory 151 type 3 gives ddc_HartQorFerrikUE500 on a line but ddc_HartQorUE500 from a file;
  // factory 211 gives a class only on a line, and factory 38 gives none either way.
  const SelectCase cases[] = {
      {151, 3, ddc_HartQorFerrikUE500, ddc_HartQorUE500},
      {151, 113, ddc_HartQorFerrikUE500, ddc_HartQorGeneric},
      {211, 113, ddc_HartQorFerrikUE500, ddc_None},
      {151, 4, ddc_HartQorFerrikUP500, ddc_HartQorUP500},
      {211, 114, ddc_HartQorFerrikUP500, ddc_None},
      {151, 12, ddc_HartQorFerrikK210, ddc_HartQorK210},
      {151, 112, ddc_HartQorFerrikK210, ddc_HartQorGeneric},
      {151, 30, ddc_HartQorFerrikHL600, ddc_HartQorHL600},
      {211, 115, ddc_HartQorFerrikHL600, ddc_None},
      {211, 3, ddc_HartQorFerrikUE500, ddc_None},
      {151, 20, ddc_None, ddc_HartQorGeneric},
      {151, 0, ddc_None, ddc_HartQorGeneric},
      {38, 3, ddc_None, ddc_None},
      {38, 113, ddc_None, ddc_None},
      {69, 236, ddc_None, ddc_None},  // the partner code names the maker only in the name tables
      {0, 0, ddc_None, ddc_None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.factory << "/" << c.type);
    EXPECT_EQ(c.network, SelectNetworkDescriptorClass(c.factory, c.type));
    EXPECT_EQ(c.file, SelectFileDescriptorClass(c.factory, c.type));
  }
}

struct ClassCase {
  TDevDescriptorClass cls;
  const char* className;
  const char* resName;
  int parameters;
  const char* prog;
  const char* meas;
  const char* trend;
  const char* status;
};

TEST(DevRegistry, EachDescriptorFixesItsFamily) {
  const ClassCase cases[] = {
      {ddc_HartGeneric, "Generic_Device", "", 0, "THARTGenericPrgWForm", "THARTGenericMeasWForm",
       "THARTGenTrendWindow", "TH7GenAStatusForm"},
      {ddc_HartQorGeneric, "QorGeneric_Device", "DevQorGeneric_ParameterList", 100, "THARTQorGenericPrgWForm",
       "THARTQorGenericMeasWForm", "THARTQorGenTrendWindow", "TQorGenDeviceStatusANDErrorForm"},
      {ddc_HartQorUE500, "QorUE500_Device", "DevQorUE500_ParameterList", 59, "THARTQorUE500PrgWForm",
       "THARTQorUE500MeasWForm", "THARTQorGenTrendWindow", "TQorUE500DeviceStatusANDErrorForm"},
      {ddc_HartQorUP500, "QorUP500_Device", "DevQorUP500_ParameterList", 61, "THARTQorUP500PrgWForm",
       "THARTQorUP500MeasWForm", "THARTQorGenTrendWindow", "TQorUP500DeviceStatusANDErrorForm"},
      {ddc_HartQorHL600, "QorHL600_Device", "DevQorHL600_ParameterList", 15, "THARTQorHL600PrgWForm",
       "THARTQorHL600MeasWForm", "THARTQorHL600TrendWindow", "TQorHL600DeviceStatusANDErrorForm"},
      {ddc_HartQorK210, "QorK210_Device", "DevQorK210_ParameterList", 45, "THARTQorK210PrgWForm",
       "THARTQorK210MeasWForm", "THARTQorK210TrendWindow", "TQorK210DeviceStatusANDErrorForm"},
      {ddc_HartQorFerrikUE500, "QorUE500_Device", "DevQorUE500_ParameterList", 59, "THARTQorUE500FerrikPrgWForm",
       "THARTQorUE500MeasWForm", "THARTQorGenTrendWindow", "TQorUE500DeviceStatusANDErrorForm"},
      {ddc_HartQorFerrikUP500, "QorUP500_Device", "DevQorUP500_ParameterList", 61, "THARTQorUP500FerrikPrgWForm",
       "THARTQorUP500MeasWForm", "THARTQorGenTrendWindow", "TQorUP500DeviceStatusANDErrorForm"},
      {ddc_HartQorFerrikHL600, "QorHL600_Device", "DevQorHL600_ParameterList", 15, "THARTQorHL600FerrikPrgWForm",
       "THARTQorHL600MeasWForm", "THARTQorHL600TrendWindow", "TQorHL600DeviceStatusANDErrorForm"},
      {ddc_HartQorFerrikK210, "QorK210_Device", "DevQorK210_ParameterList", 45, "THARTQorK210FerrikPrgWForm",
       "THARTQorK210MeasWForm", "THARTQorK210TrendWindow", "TQorK210DeviceStatusANDErrorForm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DevDescriptorClassName(c.cls));
    std::string error;
    // The error string receives the reason when creation fails and is printed if the pointer is
    // null.
    auto d = CreateDevDescriptor(c.cls, nullptr, -1, -1, &error);
    ASSERT_NE(nullptr, d) << error;
    EXPECT_EQ(c.cls, d->GetDescriptorClass());
    EXPECT_EQ(c.className, d->GetClassName());
    EXPECT_EQ("1.0.0.0", d->GetDeviceLibVersion());
    EXPECT_EQ(c.resName, d->GetParameterListResName());
    EXPECT_EQ(c.parameters, d->GetDeviceParametersData().Parameters().Count());
    // Settings can be saved and loaded exactly when the list has parameters, so the generic class
    // with 0 cannot.
    EXPECT_EQ(c.parameters > 0, d->IsDevicePossibleSaveANDLoadSettings());
    EXPECT_EQ(c.prog, d->GetProgWindowClass());
    EXPECT_EQ(c.meas, d->GetMeasWindowClass());
    EXPECT_EQ(c.trend, d->GetTrendWindowClass());
    EXPECT_EQ(c.status, d->GetStatusWindowClass());
    EXPECT_FALSE(d->DeviceCalibrateIsExist());
    EXPECT_FALSE(d->IsDeviceHasMarkersWindow());
    EXPECT_FALSE(d->IsDeviceHasRecordingMode());
    // The instrument keeps its slots in the registry's list, and starts with the defaults.
    EXPECT_NE(nullptr, d->GetDevSlotItems());
    // Every class starts with the programming and status update options.
    EXPECT_EQ((TUpdateOptions{uAutoUpdateProgWinFields, uAutoUpdateStatusWinFields}), d->GetUpdateSettingOptions());
  }
  EXPECT_EQ(nullptr, CreateDevDescriptor(ddc_None, nullptr, -1, -1));
}

TEST(DevRegistry, LineDescriptorsJoinTheirNetworkAndFileDescriptorsStandAlone) {
  dev_test::FakeNetwork network;
  // Arguments are factory, type, network, device ID 4 and node ID 2.
  auto found = CreateNetworkDescriptor(151, 113, &network, 4, 2);
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(ddc_HartQorFerrikUE500, found->GetDescriptorClass());
  // The class selected for a line builds a TDev_HartQorUE500 or a type derived from it.
  EXPECT_NE(nullptr, dynamic_cast<TDev_HartQorUE500*>(found.get()));
  EXPECT_EQ(4, found->GetMyDevID());
  EXPECT_EQ(2, found->GetMyNodeID());
  EXPECT_EQ(&network, found->GetOwnerNetwork());
  EXPECT_EQ(1u, network.links.size());
  // The found identity reads with the labelled edition's names.
  TDevice ident;
  ident.DevFactID = 151;
  ident.DevTypeID = 3;
  ident.DevHARTType = 5;
  // Factory 151 type 3 is named through the found descriptor's own tables.
  found->GetDeviceHARTEngine().SetDeviceIDData(ident);
  EXPECT_EQ("Ferrik", found->GetDeviceHARTEngine().GetDeviceIdentData().GetFactoryName());
  EXPECT_EQ("RQL-4", found->GetDeviceHARTEngine().GetDeviceIdentData().GetTypeName());
  found.reset();
  EXPECT_TRUE(network.links.empty());

  // 38/3 selects no class, so nothing is built and no link is registered.
  EXPECT_EQ(nullptr, CreateNetworkDescriptor(38, 3, &network, 0, 2));
  EXPECT_TRUE(network.links.empty());

  // A file descriptor has no network and -1 for both IDs.
  auto viewed = CreateFileDescriptor(151, 20);
  ASSERT_NE(nullptr, viewed);
  EXPECT_EQ(ddc_HartQorGeneric, viewed->GetDescriptorClass());
  EXPECT_EQ(-1, viewed->GetMyDevID());
  EXPECT_EQ(-1, viewed->GetMyNodeID());
  EXPECT_EQ(nullptr, viewed->GetOwnerNetwork());
  EXPECT_EQ(nullptr, CreateFileDescriptor(211, 3));
}

TEST(DevRegistry, EachDescriptorSpeaksItsModelsProtocol) {
  dev_test::FakeNetwork network;
  struct Case {
    std::uint16_t factory, type;
    const char* instrumentClass;
  } cases[] = {
      {151, 3, "HART_QorUE500"},  {211, 113, "HART_QorUE500"}, {151, 4, "HART_QorUP500"},
      {151, 12, "HART_QorK210"},  {211, 112, "HART_QorK210"},  {151, 30, "HART_QorHL600"},
      {151, 115, "HART_QorHL600"},
  };
  for (const auto& c : cases) {
    // The instrument's protocol class follows the model: 151/3 and 211/113 both use the UE500
    // protocol.
    auto d = CreateNetworkDescriptor(c.factory, c.type, &network, 0, 1);
    ASSERT_NE(nullptr, d) << c.factory << "/" << c.type;
    EXPECT_EQ(c.instrumentClass, d->GetDeviceHARTEngine().GetClassName()) << c.factory << "/" << c.type;
  }
  auto viewed = CreateFileDescriptor(151, 20);
  ASSERT_NE(nullptr, viewed);
  EXPECT_EQ("HART_QorGeneric", viewed->GetDeviceHARTEngine().GetClassName());
}

// A descriptor whose parameter list is not compiled in.
class TDev_WithoutList : public TDev_HartQorGeneric {
public:
  using TDev_HartQorGeneric::TDev_HartQorGeneric;
  // Names a resource that creation cannot find.
  std::string GetParameterListResName() const override { return "DevQorMissing_ParameterList"; }
};

TEST(DevRegistry, AMissingParameterListFailsTheCreation) {
  dev_test::FakeNetwork network;
  std::string error;
  // Create builds the given descriptor type directly, without the registry's selection.
  EXPECT_EQ(nullptr, TDev_HartGeneric::Create<TDev_WithoutList>(&network, 0, 1, &error));
  EXPECT_EQ("Parameters data Resource not found!", error);
  EXPECT_TRUE(network.links.empty()) << "the failed descriptor left its listener behind";
}

}  // namespace
