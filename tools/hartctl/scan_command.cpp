#include "commands.h"

#include "core/format.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

struct Row {
  TDevice Ident;
  int Address = 0;
  std::string Tag;
  bool Supported = false;
};

std::string RowText(const Row& r) {
  return Format("address=%d manufacturer=%d device_type=%d device_id=%0.6x hart=%d tag=%s supported=%s",
                {r.Address, r.Ident.DevFactID, r.Ident.DevTypeID, r.Ident.DevID, r.Ident.DevHARTType, r.Tag,
                 r.Supported ? "yes" : "no"});
}

}  // namespace

int RunScan(const ScanOptions& options) {
  LineSession session(options.Line);
  if (!session.Open()) return 1;
  THARTNetwork& net = session.Network;
  std::map<std::uint32_t, Row> unsupported;  // by device ID: an instrument answers once per scan

  net.OnDeviceSearchingProgress = [&](THARTNetwork& sender, int position, int, TFoundTypes found) {
    if (found != f_found_but_not_supported || !sender.DetectionProbe()) return;
    const TDevice ident = sender.DetectionProbe()->GetDeviceIDData();
    for (int i = 0; i < sender.DeviceCount(); ++i)
      if (sender.GetDevice(i)->GetDeviceIDData().DevID == ident.DevID) return;  // already listed
    unsupported.emplace(ident.DevID, Row{ident, position, "", false});
  };
  net.OnErrorByDeviceDetect = [&](THARTNetwork&, int, const std::string& error, bool processEnd) {
    if (processEnd) session.Fail(error);
  };
  auto finish = [&] {
    std::vector<Row> rows;
    for (int i = 0; i < net.DeviceCount(); ++i) {
      const THART_Generic& device = *net.GetDevice(i);
      const TDevice ident = device.GetDeviceIDData();
      rows.push_back(Row{ident, ident.Saddress, device.GetTag(), true});
    }
    for (const auto& [id, row] : unsupported) rows.push_back(row);
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.Address < b.Address; });
    for (const Row& row : rows) std::printf("%s\n", RowText(row).c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "%zu instrument(s) found at polling addresses %d to %d.\n", rows.size(), options.From,
                 options.To);
    session.Fail("", 0);
  };
  // After the scan the tags of the supported instruments are read in one batch over all of them.
  net.OnEndOfDetect = [&](THARTNetwork& sender, int count) {
    if (count == 0) return finish();
    session.Loop.Post([&] { sender.GetTagsMessage(); });
  };
  net.OnDevicesBatchCMDError = [](THARTNetwork&, const std::string&, int, int& mode) {
    if (mode != rt_errMode_immediately_end_process) mode = rt_errMode_Next;  // leave its tag empty
  };
  net.OnDevicesBatchCMDEnd = [&](THARTNetwork&, bool) { finish(); };

  if (options.From == 0)
    net.Detect(options.To);
  else
    net.SpecialDetect(1, false, options.To, options.From);
  if (!net.DetectingIsProgress()) {
    session.Fail("The scan could not start.");
  }
  return session.Run();
}
