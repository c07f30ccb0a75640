// Passwords travel to the instrument as they are, but no log line, dump or log file shows them:
// neither in the requests that carry them nor in an answer that repeats one, nor through the
// check bytes of those frames.
#include "core/virtual_event_loop.h"
#include "devices/hart_qor_ux500.h"
#include "link/com_engine.h"
#include "link/log_model.h"
#include "sim/sim_line.h"
#include "sim/sim_maker_instrument.h"
#include "sim/sim_wire.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

TEST(PasswordSecrecy, LogsAndLogFilesMaskPasswordsBothWays) {
  VirtualEventLoop loop;
  SimLine line;
  SimIdentity id;
  id.ManufacturerID = kSimMakerManufacturer;
  id.DeviceType = SimMakerDeviceType(SimMakerModel::UE500, false);
  id.DeviceID = 0x0A0B0C;
  SimMakerInstrument& sim = line.Add(std::make_unique<SimMakerInstrument>(SimMakerModel::UE500, id));
  sim.Password = 1234;  // sent as BCD 12 34

  auto wire = std::make_unique<SimWire>(loop, line);
  SimWire* wirePtr = wire.get();
  TComEngine engine(loop, std::move(wire));
  TLogModel log;
  engine.SetLogForm(&log);
  engine.SetPort("demo");
  engine.Open();

  THART_QorUE500 instrument;
  TDevice device;
  device.DevID = id.DeviceID;
  device.DevFactID = id.ManufacturerID;
  device.DevTypeID = id.DeviceType;
  device.DevHARTType = id.HartRevision;
  instrument.SetDeviceIDData(device);

  std::vector<TComError> results;
  engine.OnReceived = [&](TComEngine*, const std::uint8_t* buffer, std::uint16_t& count) {
    results.push_back(instrument.Process(buffer, count));
  };
  auto run = [&](const std::function<bool()>& build) {
    ASSERT_TRUE(build());
    const auto frame = instrument.GetOutgoingFrame();
    const size_t before = results.size();
    ASSERT_TRUE(engine.Send(frame.data(), static_cast<int>(frame.size()), instrument.GetOutgoingSecretMask()));
    ASSERT_TRUE(loop.RunUntil([&] { return results.size() > before; }, 10000));
    EXPECT_EQ(cerr_OK, results.back());
  };

  run([&] { return instrument.EnterExit(1234, 1); });  // enter remote mode with the password
  instrument.SetNewPassword(4321);
  run([&] { return instrument.WritePassword(); });  // the answer repeats the new password
  EXPECT_EQ(4321, sim.Password);
  run([&] { return instrument.EnterExit(4321, 2); });
  run([&] { return instrument.FactoryReset(4321, 0); });  // plain 16 bits: 10 E1

  // The wire carried the secrets unchanged.
  bool sawNewPassword = false;
  for (const auto& write : wirePtr->Writes())
    for (size_t i = 0; i + 1 < write.Bytes.size(); ++i)
      sawNewPassword |= write.Bytes[i] == 0x43 && write.Bytes[i + 1] == 0x21;
  EXPECT_TRUE(sawNewPassword);

  const auto path = std::filesystem::temp_directory_path() / "password_secrecy_test.txt";
  ASSERT_TRUE(log.SaveComLogToFile(path.string()));
  std::ifstream in(path);
  std::stringstream file;
  file << in.rdbuf();
  std::filesystem::remove(path);

  int masked = 0;
  for (const auto& line : log.Lines()) {
    for (const char* secret : {"12 34", "43 21", "10 e1"})
      EXPECT_EQ(std::string::npos, line.Message.find(secret)) << line.Message;
    if (line.Message.find("** **") == std::string::npos) continue;
    ++masked;
    // The check byte, last in each of these frames, is an XOR over the password bytes.
    EXPECT_EQ(line.Message.size() - 5, line.Message.rfind("[**] ")) << "the check byte shows: " << line.Message;
  }
  EXPECT_EQ(5, masked);  // four requests and the answer that repeats the new password
  for (const char* secret : {"12 34", "43 21", "10 e1"}) EXPECT_EQ(std::string::npos, file.str().find(secret));
}

}  // namespace
