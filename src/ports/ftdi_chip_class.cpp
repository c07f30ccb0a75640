/*
 * Builds the list of USB-serial chips from the enumerated serial ports and maps an FTDI release
 * number to a chip type. RefreshDeviceInfoList clears the list first, keeps only USB ports and
 * derives each node's chip type from its VID and bcdDevice.
 */
#include "ports/ftdi_chip_class.h"

ftdiDeviceChipType ChipTypeOf(std::uint16_t vid, std::uint16_t bcdDevice) {
  if (vid != 0x0403) return ftdiDeviceUnknown;
  // Only the high byte of bcdDevice picks the type, so 0x0600 and 0x0612 both give ftdiDevice232R.
  switch (bcdDevice & 0xFF00) {
    case 0x0400: return ftdiDevice232BM;
    case 0x0500: return ftdiDevice2232C;
    case 0x0600: return ftdiDevice232R;
    case 0x0700: return ftdiDevice2232H;
    case 0x0800: return ftdiDevice4232H;
    case 0x0900: return ftdiDevice232H;
    case 0x1000: return ftdiDeviceXSeries;
    default: return ftdiDeviceUnknown;  // 0x0200 (232AM) included: the port list never matches it
  }
}

bool TFTDIChipClass::RefreshDeviceInfoList(const std::vector<TSerialPortInfo>& ports) {
  FDeviceList.clear();
  for (const auto& port : ports) {
    if (port.Kind != TSerialPortKind::Usb) continue;
    TFTDI_DeviceNodeItem node;
    node.FDeviceType = ChipTypeOf(port.VID, port.BcdDevice);
    node.FVID = port.VID;
    node.FPID = port.PID;
    // VID goes above PID, so 0x0403 and 0x6001 give 0x04036001.
    node.FID = static_cast<std::uint32_t>(port.VID) << 16 | port.PID;
    node.SetSerialNumber(port.Serial);
    node.SetDescription(port.Product);
    node.FComportName = port.DevNode;
    FDeviceList.push_back(node);
  }
  fDeviceCountOld = static_cast<int>(FDeviceList.size());
  return !FDeviceList.empty();
}
