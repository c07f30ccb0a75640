// The seed corpora of fuzz/: every target has seeds, every seed of a reader-level target is taken
// by its reader and every broken one ("broken-..." files) refused. A seed that no longer parses
// would keep the fuzzer in front of the reader instead of inside it.
#include "file_reader_fuzz.h"
#include "fuzz_inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct SeedReader {
  const char* Target;
  bool (*Accepts)(const std::uint8_t* data, std::size_t size);
};

// The reader behind each target; a new target's seeds need an entry here.
const SeedReader kReaders[] = {
    {"frame_analysis_fuzz", AnalyseAnswerInput},
    {"sim_request_fuzz", FeedRequestInput},
    {"ini_file_fuzz", ReadSettingsInput},
    {"parameter_xml_fuzz", ReadParameterListInput},
    {"modem_answer_fuzz", ReadModemAnswerInput},
    {"hart_ip_reader_fuzz", ReadHartIpInput},
    {"param_own_xml_fuzz", [](const std::uint8_t* d, std::size_t n) { return ParameterFileAccepted(d, n, sft_SysDefFile); }},
    {"param_plain_xml_fuzz", [](const std::uint8_t* d, std::size_t n) { return ParameterFileAccepted(d, n, sft_XMLFile); }},
    {"param_csv_fuzz", [](const std::uint8_t* d, std::size_t n) { return ParameterFileAccepted(d, n, sft_CSVFile); }},
    {"param_text_fuzz", [](const std::uint8_t* d, std::size_t n) { return ParameterFileAccepted(d, n, sft_TEXTFile); }},
    {"table_own_xml_fuzz", [](const std::uint8_t* d, std::size_t n) { return TableFileAccepted(d, n, sft_SysDefFile); }},
    {"table_plain_xml_fuzz", [](const std::uint8_t* d, std::size_t n) { return TableFileAccepted(d, n, sft_XMLFile); }},
    {"table_csv_fuzz", [](const std::uint8_t* d, std::size_t n) { return TableFileAccepted(d, n, sft_CSVFile); }},
    {"table_older_text_fuzz", [](const std::uint8_t* d, std::size_t n) { return TableFileAccepted(d, n, sft_TEXTFile); }},
};

const fs::path kFuzzDir = FUZZ_DIR;

std::vector<std::uint8_t> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsBroken(const fs::path& seed) { return seed.filename().string().rfind("broken-", 0) == 0; }

std::vector<fs::path> Seeds(const std::string& target) {
  std::vector<fs::path> seeds;
  const fs::path folder = kFuzzDir / "corpus" / target;
  if (fs::is_directory(folder))
    for (const auto& entry : fs::directory_iterator(folder))
      if (fs::is_regular_file(entry.path())) seeds.push_back(entry.path());
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

const SeedReader* ReaderOf(const std::string& target) {
  for (const SeedReader& reader : kReaders)
    if (target == reader.Target) return &reader;
  return nullptr;
}

}  // namespace

TEST(SeedCorpus, EveryTargetHasValidSeedsAndAReader) {
  int targets = 0;
  for (const auto& entry : fs::directory_iterator(kFuzzDir)) {
    const fs::path source = entry.path();
    if (source.extension() != ".cpp" || source.stem().string().find("_fuzz") == std::string::npos) continue;
    const std::string target = source.stem().string();
    ++targets;
    const std::vector<fs::path> seeds = Seeds(target);
    const bool hasValid = std::any_of(seeds.begin(), seeds.end(), [](const fs::path& s) { return !IsBroken(s); });
    EXPECT_TRUE(hasValid) << target << " has no valid seed in fuzz/corpus/" << target;
    EXPECT_NE(ReaderOf(target), nullptr) << target << " has no reader in kReaders of " << __FILE__;
  }
  EXPECT_GE(targets, static_cast<int>(std::size(kReaders)));
}

TEST(SeedCorpus, ReadersTakeEveryValidSeedAndRefuseEveryBrokenOne) {
  for (const SeedReader& reader : kReaders) {
    for (const fs::path& seed : Seeds(reader.Target)) {
      const std::vector<std::uint8_t> bytes = ReadAll(seed);
      const bool accepted = reader.Accepts(bytes.data(), bytes.size());
      if (IsBroken(seed))
        EXPECT_FALSE(accepted) << reader.Target << ": broken seed " << seed.filename() << " was accepted";
      else
        EXPECT_TRUE(accepted) << reader.Target << ": seed " << seed.filename() << " is not accepted by its reader";
    }
  }
}

TEST(SeedCorpus, EveryRequestOfTheProgramHasAnAnsweredSeed) {
  const auto& requests = FuzzRequests();
  std::set<std::size_t> answered;
  for (const fs::path& seed : Seeds("frame_analysis_fuzz")) {
    const std::vector<std::uint8_t> bytes = ReadAll(seed);
    if (!IsBroken(seed) && AnalyseAnswerInput(bytes.data(), bytes.size())) answered.insert(bytes[0] % requests.size());
  }
  for (std::size_t i = 0; i < requests.size(); ++i)
    EXPECT_TRUE(answered.count(i)) << "no seed answers " << requests[i].Name << " (run make_fuzz_seeds)";
}
