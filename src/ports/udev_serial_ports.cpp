/*
 * Lists tty devices through libudev and keeps those Describe accepts, and watches udev's netlink
 * monitor on the event loop to report ports that are added or removed. Describe is shared by the
 * listing and the monitor, so both apply the same filter; a separate helper reads the name BlueZ
 * stored for a Bluetooth port's paired device.
 */
#include "ports/udev_serial_ports.h"

#include <libudev.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <memory>

namespace {

std::string Attr(struct udev_device* dev, const char* name) {
  const char* value = dev ? udev_device_get_sysattr_value(dev, name) : nullptr;
  return value ? value : "";
}

std::uint16_t HexAttr(struct udev_device* dev, const char* name) {
  // strtoul reads the text as hex; an empty or unreadable attribute yields 0, and the result is
  // cut to 16 bits.
  return static_cast<std::uint16_t>(std::strtoul(Attr(dev, name).c_str(), nullptr, 16));
}

bool HasSubsystem(struct udev_device* dev, const char* subsystem) {
  const char* own = udev_device_get_subsystem(dev);
  return own && !std::strcmp(own, subsystem);
}

bool StartsWith(const char* text, const char* prefix) { return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The port behind a tty device, or false for a virtual terminal, a pseudo-terminal or a UART
// that is not there.
bool Describe(struct udev_device* dev, TSerialPortInfo& info) {
  const char* node = udev_device_get_devnode(dev);
  const char* sysname = udev_device_get_sysname(dev);
  if (!node) return false;
  info = TSerialPortInfo{};
  info.DevNode = node;
  // Bluetooth serial ports are accepted before any parent check, and only their address attribute
  // is read.
  if (StartsWith(sysname, "rfcomm")) {
    info.Kind = TSerialPortKind::Bluetooth;
    info.BluetoothAddress = Attr(dev, "address");
    return true;
  }
  // Since Linux 6.5 a built-in UART's tty hangs under two serial-base devices (the port, then
  // its controller) in front of the PNP, PCI or platform device that is the hardware.
  struct udev_device* parent = udev_device_get_parent(dev);
  while (parent && HasSubsystem(parent, "serial-base")) parent = udev_device_get_parent(parent);
  if (!parent) return false;
  // The USB device is looked up from the tty itself, so it is found however many interface levels
  // lie between them.
  if (struct udev_device* usb = udev_device_get_parent_with_subsystem_devtype(dev, "usb", "usb_device")) {
    info.Kind = TSerialPortKind::Usb;
    info.VID = HexAttr(usb, "idVendor");
    info.PID = HexAttr(usb, "idProduct");
    info.BcdDevice = HexAttr(usb, "bcdDevice");
    info.Product = Attr(usb, "product");
    info.Serial = Attr(usb, "serial");
    return true;
  }
  // A UART that is not fitted reports type 0 ("unknown"); a platform UART must say its type.
  const std::string type = Attr(dev, "type");
  // Checked before the parent kind, so a type of "0" is refused even under a PCI or PNP parent.
  if (type == "0") return false;
  if (HasSubsystem(parent, "pci") || HasSubsystem(parent, "pnp")) return true;
  // A platform UART is kept only when it reports some type; an empty string means the attribute
  // was missing.
  return HasSubsystem(parent, "platform") && !type.empty();
}

struct UdevDeleter {
  void operator()(struct udev* u) const { udev_unref(u); }
};

}  // namespace

std::vector<TSerialPortInfo> EnumerateSerialPorts() {
  std::vector<TSerialPortInfo> ports;
  std::unique_ptr<struct udev, UdevDeleter> u(udev_new());
  if (!u) return ports;
  struct udev_enumerate* e = udev_enumerate_new(u.get());
  if (!e) return ports;
  udev_enumerate_add_match_subsystem(e, "tty");
  udev_enumerate_scan_devices(e);
  struct udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
    // Each device is unreffed once Describe has copied its strings into info, so no pointer into
    // it outlives the pass.
    struct udev_device* dev = udev_device_new_from_syspath(u.get(), udev_list_entry_get_name(entry));
    if (!dev) continue;
    TSerialPortInfo info;
    if (Describe(dev, info)) ports.push_back(info);
    udev_device_unref(dev);
  }
  udev_enumerate_unref(e);
  return ports;
}

TUdevPortMonitor::TUdevPortMonitor(EventLoop& loop) : loop_(loop) {
  udev_ = udev_new();
  if (!udev_) return;
  // A failing setup step leaves watch_ at 0, so Active() reports false and the destructor frees
  // only what was made.
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0)
    return;
  const int fd = udev_monitor_get_fd(monitor_);
  if (fd >= 0) watch_ = loop_.WatchReadable(fd, [this] { Readable(); });
}

TUdevPortMonitor::~TUdevPortMonitor() {
  if (watch_) loop_.Unwatch(watch_);
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
}

void TUdevPortMonitor::Readable() {
  struct udev_device* dev = udev_monitor_receive_device(monitor_);
  if (!dev) return;
  const char* action = udev_device_get_action(dev);
  const char* node = udev_device_get_devnode(dev);
  if (action && node) {
    // A removed device no longer has its parents: removals are reported by node alone.
    TSerialPortInfo info;
    // Only an added device that Describe accepts is reported; a removal is reported for any tty
    // node, including one never reported as added.
    if (!std::strcmp(action, "add") && Describe(dev, info) && OnPortAdded) OnPortAdded(node);
    else if (!std::strcmp(action, "remove") && OnPortRemoved) OnPortRemoved(node);
  }
  udev_device_unref(dev);
}

std::string BlueZPairedDeviceName(const std::string& address, const std::string& storage) {
  // Joined as a path, a slash in the address could point outside the adapter's folder, so such an
  // address gives "".
  if (address.empty() || address.find('/') != std::string::npos) return "";
  std::error_code ec;
  // Adapters are tried in directory order and the first Name= line wins; an adapter without the
  // info file is passed over, since getline fails on the unopened stream.
  for (const auto& adapter : std::filesystem::directory_iterator(storage, ec)) {
    std::ifstream info(adapter.path() / address / "info");
    std::string line;
    while (std::getline(info, line))
      if (line.rfind("Name=", 0) == 0) return line.substr(5);
  }
  return "";
}
