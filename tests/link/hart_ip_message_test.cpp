// HART-IP port names and the message reader: what is taken, what is refused, and how a TCP
// stream is cut into messages whatever its chunks.
#include "link/hart_ip_address.h"
#include "link/hart_ip_message.h"

#include <gtest/gtest.h>

namespace {

using namespace HartIp;

// Each case either parses into transport, host and port, or fails with an error containing
// errorPart. The cases show a missing port becoming 5094 and the "+tcp" scheme setting Tcp. Among
// host names only "localhost" is taken, as 127.0.0.1. Brackets are dropped from IPv6 hosts, and
// ports 0 and 65536 are refused.
TEST(HartIpAddress, NamesAreParsedOrRefusedWithTheReason) {
  struct Case {
    const char* name;
    bool ok;
    bool tcp;
    const char* host;
    int port;
    const char* errorPart;
  };
  const Case cases[] = {
      {"hart-ip://192.168.1.20", true, false, "192.168.1.20", 5094, ""},
      {"hart-ip+tcp://10.0.0.1:20004", true, true, "10.0.0.1", 20004, ""},
      {"hart-ip://localhost:7000", true, false, "127.0.0.1", 7000, ""},
      {"hart-ip://[::1]:5095", true, false, "::1", 5095, ""},
      {"hart-ip://[::1]", true, false, "::1", 5094, ""},
      {"hart-ip://plant-gw.example", false, false, "", 0, "is not a numeric address"},
      {"hart-ip://", false, false, "", 0, "is not a numeric address"},
      {"hart-ip://10.0.0.1:", false, false, "", 0, "is not a port number"},
      {"hart-ip://10.0.0.1:65536", false, false, "", 0, "is not a port number"},
      {"hart-ip://10.0.0.1:0", false, false, "", 0, "is not a port number"},
      {"hart-ip://10.0.0.1:50x", false, false, "", 0, "is not a port number"},
      {"hart-ip://[::1", false, false, "", 0, "no closing bracket"},
      {"hart-ip://[::1]x", false, false, "", 0, "unexpected text"},
      {"/dev/ttyUSB0", false, false, "", 0, "is not a HART-IP address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THartIpAddress address;
    std::string error;
    // ASSERT rather than EXPECT: a wrong verdict ends the test, since the field checks below only
    // make sense for the expected outcome.
    ASSERT_EQ(c.ok, ParseHartIpPortName(c.name, address, error)) << error;
    if (c.ok) {
      EXPECT_EQ(c.tcp, address.Tcp);
      EXPECT_EQ(c.host, address.Host);
      EXPECT_EQ(c.port, address.Port);
    } else {
      // Only a fragment of the error is checked, so the message may say more around it.
      EXPECT_NE(std::string::npos, error.find(c.errorPart)) << error;
    }
  }
  // IsHartIpPortName goes by the scheme alone: the parser would refuse "x" as a non-numeric host,
  // yet the name still counts.
  EXPECT_TRUE(IsHartIpPortName("hart-ip+tcp://x"));
  EXPECT_FALSE(IsHartIpPortName("demo"));
  THartIpAddress v6;
  std::string error;
  ASSERT_TRUE(ParseHartIpPortName("hart-ip+tcp://[::1]", v6, error));
  // Printing the parsed name writes back the default port and keeps the brackets and the tcp
  // scheme.
  EXPECT_EQ("hart-ip+tcp://[::1]:5094", HartIpPortName(v6));
}

TEST(HartIpMessage, EncodesTheHeaderBigEndianWithTheWholeLength) {
  TMessage m;
  m.Type = mtRequest;
  m.Id = miSessionInitiate;
  m.Sequence = 0x1234;
  m.Body = SessionInitiateBody(60000);
  const std::vector<std::uint8_t> bytes = Encode(m);
  // Bytes 4 and 5 hold the sequence 0x1234 high byte first, and bytes 6 and 7 hold the length 13.
  // That is the 8 header bytes plus a 5-byte body whose last four bytes are 60000 (0x0000EA60).
  EXPECT_EQ((std::vector<std::uint8_t>{1, 0, 0, 0, 0x12, 0x34, 0, 13, 1, 0x00, 0x00, 0xEA, 0x60}), bytes);
  TMessage back;
  std::string why;
  ASSERT_TRUE(ReadDatagram(bytes.data(), bytes.size(), back, why)) << why;
  std::uint32_t ms = 0;
  // Reading the timer back out of the decoded body checks the round trip, not just the encoding.
  ASSERT_TRUE(ReadInactivityTimer(back.Body, ms));
  EXPECT_EQ(60000u, ms);
  EXPECT_EQ(0x1234, back.Sequence);
}

TEST(HartIpMessage, DatagramsThatAreNotExactlyOneMessageAreRefused) {
  const std::vector<std::uint8_t> good = Encode({kVersion, mtResponse, miKeepAlive, 0, 7, {}});
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* why;
  };
  std::vector<std::uint8_t> longer = good;
  // This is one byte more than the length field's 8, and the reason names the declared size.
  longer.push_back(0);
  std::vector<std::uint8_t> version = good;
  version[0] = 2;
  std::vector<std::uint8_t> type = good;
  type[1] = 9;
  std::vector<std::uint8_t> tooBig = good;
  tooBig[6] = 0x10;  // 4104 bytes
  std::vector<std::uint8_t> tooSmall = good;
  // A length of 7 cannot even cover the 8-byte header.
  tooSmall[7] = 7;
  const Case cases[] = {
      {"empty", {}, "shorter than its message"},
      {"cut header", {1, 1, 2}, "shorter than its message"},
      {"trailing byte", longer, "holds a message of 8"},
      {"other version", version, "version 2 is not supported"},
      {"unknown type", type, "unknown message type 9"},
      {"byte count too big", tooBig, "out of range"},
      {"byte count below the header", tooSmall, "out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMessage m;
    std::string why;
    EXPECT_FALSE(ReadDatagram(c.bytes.data(), c.bytes.size(), m, why));
    EXPECT_NE(std::string::npos, why.find(c.why)) << why;
  }
}

TEST(HartIpMessage, AStreamIsCutIntoMessagesWhateverItsChunksAndStaysFailedAfterGarbage) {
  std::vector<std::uint8_t> stream = Encode({kVersion, mtResponse, miTokenPassingPdu, 0, 1, {0x06, 0x80, 0x00}});
  const std::vector<std::uint8_t> second = Encode({kVersion, mtResponse, miKeepAlive, 0, 2, {}});
  stream.insert(stream.end(), second.begin(), second.end());
  // Chunks of 1, 3 and 8 bytes cut the 11-byte first message and the 8-byte second one at varying
  // points; the last size hands over all 19 bytes at once.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{8}, stream.size()}) {
    SCOPED_TRACE(chunk);
    TStreamReader reader;
    std::vector<TMessage> out;
    std::string why;
    for (std::size_t at = 0; at < stream.size(); at += chunk)
      ASSERT_TRUE(reader.Take(stream.data() + at, std::min(chunk, stream.size() - at), out, why)) << why;
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ((std::vector<std::uint8_t>{0x06, 0x80, 0x00}), out[0].Body);
    EXPECT_EQ(miKeepAlive, out[1].Id);
    // Pending() at zero shows no partial message is left buffered after the last chunk.
    EXPECT_EQ(0u, reader.Pending());
  }
  TStreamReader reader;
  std::vector<TMessage> out;
  std::string why;
  const std::uint8_t garbage[] = {0x55, 0x01};
  // The first byte is not version 1, so Take fails; afterwards even a well-formed message is
  // refused and nothing is produced.
  EXPECT_FALSE(reader.Take(garbage, sizeof garbage, out, why));
  EXPECT_FALSE(reader.Take(second.data(), second.size(), out, why));
  EXPECT_TRUE(out.empty());
}

}  // namespace
