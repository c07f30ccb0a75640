/*
 * Builds on the maker's generic descriptor, which already provides the status window for every
 * revision and the extra measured-value refresh. Each of the four model classes sets its own
 * descriptor id, class name, parameter list, window classes and instrument object. Each
 * labelled-edition class derives from one model and changes only its descriptor id and programming
 * window. It therefore shares that model's class name, parameter list, other windows and
 * instrument object.
 */
#pragma once
// Descriptors of the maker's models, and of the same models in the labelled edition (which
// differ only in their programming windows).
#include "devices/dev_hart_qor_generic.h"

// It has no trend window class of its own, so its trend window is the maker's generic one. The
// inherited constructor still takes TDevCreateKey, so instances come only from Create.
class TDev_HartQorUE500 : public TDev_HartQorGeneric {
public:
  using TDev_HartQorGeneric::TDev_HartQorGeneric;
  TDevDescriptorClass GetDescriptorClass() const override { return ddc_HartQorUE500; }
  std::string GetClassName() const override { return "QorUE500_Device"; }
  std::string GetParameterListResName() const override { return "DevQorUE500_ParameterList"; }
  std::string GetProgWindowClass() const override { return "THARTQorUE500PrgWForm"; }
  std::string GetMeasWindowClass() const override { return "THARTQorUE500MeasWForm"; }
  // The inherited CreateStatusWindow reads this name through a virtual call, so this name alone
  // picks the status window. The window exists for every revision because the maker's descriptor
  // returns true from IsDeviceHasStatusWindow.
  std::string GetStatusWindowClass() const override { return "TQorUE500DeviceStatusANDErrorForm"; }

protected:
  // A class deriving from this one without overriding this method gets this model's instrument
  // object.
  std::unique_ptr<THART_Generic> CreateHARTEngine() override;
};

class TDev_HartQorUP500 : public TDev_HartQorGeneric {
public:
  using TDev_HartQorGeneric::TDev_HartQorGeneric;
  TDevDescriptorClass GetDescriptorClass() const override { return ddc_HartQorUP500; }
  std::string GetClassName() const override { return "QorUP500_Device"; }
  std::string GetParameterListResName() const override { return "DevQorUP500_ParameterList"; }
  std::string GetProgWindowClass() const override { return "THARTQorUP500PrgWForm"; }
  std::string GetMeasWindowClass() const override { return "THARTQorUP500MeasWForm"; }
  std::string GetStatusWindowClass() const override { return "TQorUP500DeviceStatusANDErrorForm"; }

protected:
  std::unique_ptr<THART_Generic> CreateHARTEngine() override;
};

class TDev_HartQorHL600 : public TDev_HartQorGeneric {
public:
  using TDev_HartQorGeneric::TDev_HartQorGeneric;
  TDevDescriptorClass GetDescriptorClass() const override { return ddc_HartQorHL600; }
  std::string GetClassName() const override { return "QorHL600_Device"; }
  std::string GetParameterListResName() const override { return "DevQorHL600_ParameterList"; }
  std::string GetProgWindowClass() const override { return "THARTQorHL600PrgWForm"; }
  std::string GetMeasWindowClass() const override { return "THARTQorHL600MeasWForm"; }
  // Unlike the two classes above, this model and the next one name their own trend window.
  std::string GetTrendWindowClass() const override { return "THARTQorHL600TrendWindow"; }
  std::string GetStatusWindowClass() const override { return "TQorHL600DeviceStatusANDErrorForm"; }

protected:
  std::unique_ptr<THART_Generic> CreateHARTEngine() override;
};

class TDev_HartQorK210 : public TDev_HartQorGeneric {
public:
  using TDev_HartQorGeneric::TDev_HartQorGeneric;
  TDevDescriptorClass GetDescriptorClass() const override { return ddc_HartQorK210; }
  std::string GetClassName() const override { return "QorK210_Device"; }
  std::string GetParameterListResName() const override { return "DevQorK210_ParameterList"; }
  std::string GetProgWindowClass() const override { return "THARTQorK210PrgWForm"; }
  std::string GetMeasWindowClass() const override { return "THARTQorK210MeasWForm"; }
  std::string GetTrendWindowClass() const override { return "THARTQorK210TrendWindow"; }
  std::string GetStatusWindowClass() const override { return "TQorK210DeviceStatusANDErrorForm"; }

protected:
  std::unique_ptr<THART_Generic> CreateHARTEngine() override;
};

// GetClassName, the parameter list and CreateHARTEngine come from the model, so both editions load
// the same list and build the same instrument object.
class TDev_HartQorFerrikUE500 : public TDev_HartQorUE500 {
public:
  using TDev_HartQorUE500::TDev_HartQorUE500;
  // Because the class name is inherited, this id and the programming window are what set this
  // descriptor apart from the model's.
  TDevDescriptorClass GetDescriptorClass() const override { return ddc_HartQorFerrikUE500; }
  std::string GetProgWindowClass() const override { return "THARTQorUE500FerrikPrgWForm"; }
};

class TDev_HartQorFerrikUP500 : public TDev_HartQorUP500 {
public:
  using TDev_HartQorUP500::TDev_HartQorUP500;
  TDevDescriptorClass GetDescriptorClass() const override { return ddc_HartQorFerrikUP500; }
  std::string GetProgWindowClass() const override { return "THARTQorUP500FerrikPrgWForm"; }
};

class TDev_HartQorFerrikHL600 : public TDev_HartQorHL600 {
public:
  using TDev_HartQorHL600::TDev_HartQorHL600;
  TDevDescriptorClass GetDescriptorClass() const override { return ddc_HartQorFerrikHL600; }
  std::string GetProgWindowClass() const override { return "THARTQorHL600FerrikPrgWForm"; }
};

class TDev_HartQorFerrikK210 : public TDev_HartQorK210 {
public:
  using TDev_HartQorK210::TDev_HartQorK210;
  TDevDescriptorClass GetDescriptorClass() const override { return ddc_HartQorFerrikK210; }
  std::string GetProgWindowClass() const override { return "THARTQorK210FerrikPrgWForm"; }
};
