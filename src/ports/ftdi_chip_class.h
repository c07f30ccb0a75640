#pragma once
// The USB-serial chips attached to the computer, as the port list needs them to recognise the
// maker's modems: vendor and product ID, chip type, USB product description, serial number and
// the serial port the kernel made for the chip. Read from udev/sysfs; no vendor library is used.
#include "ports/udev_serial_ports.h"

#include <cstdint>
#include <string>
#include <vector>

enum ftdiDeviceChipType {
  ftdiDevice232BM,
  ftdiDevice232AM,
  ftdiDevice100AX,
  ftdiDeviceUnknown,
  ftdiDevice2232C,
  ftdiDevice232R,
  ftdiDevice2232H,
  ftdiDevice4232H,
  ftdiDevice232H,
  ftdiDeviceXSeries
};

// The chip type of an FTDI chip from its USB release number (bcdDevice); every other chip and
// release is ftdiDeviceUnknown.
ftdiDeviceChipType ChipTypeOf(std::uint16_t vid, std::uint16_t bcdDevice);

struct TFTDI_DeviceNodeItem {
  std::uint32_t FFlags = 0;
  ftdiDeviceChipType FDeviceType = ftdiDeviceUnknown;
  std::uint32_t FID = 0;
  std::uint32_t FLocID = 0;
  std::uint16_t FPID = 0;
  std::uint16_t FVID = 0;
  std::string FSerialNumber;  // at most 16 characters
  std::string FDescription;   // at most 64 characters
  std::string FComportName;

  void SetSerialNumber(const std::string& s) { FSerialNumber = s.substr(0, 16); }
  void SetDescription(const std::string& s) { FDescription = s.substr(0, 64); }
};

class TFTDIChipClass {
public:
  // The chip list is read through the system's device manager, which is always there.
  bool CheckDllFileExists() const { return true; }
  // Rebuilds the list from `ports` (every USB serial port); true when at least one chip was
  // listed. Every node is made afresh, so nothing of an earlier rebuild survives in it.
  bool RefreshDeviceInfoList(const std::vector<TSerialPortInfo>& ports);
  const std::vector<TFTDI_DeviceNodeItem>& DeviceList() const { return FDeviceList; }

private:
  std::vector<TFTDI_DeviceNodeItem> FDeviceList;
  int fDeviceCountOld = 0;
};
