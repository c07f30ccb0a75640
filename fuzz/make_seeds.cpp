// Writes the seed corpora of the frame targets: every request the program sends (FuzzRequests)
// is built by the program's instrument object of each model, answered by the simulated
// instrument of that model, and the answer becomes a seed of frame_analysis_fuzz, the request
// a seed of sim_request_fuzz. A few broken seeds (named "broken-...") are derived from valid
// ones. Only seeds that the targets' readers accept are written (an answer with an error code
// is not one: the program stops at the code); the two corpus folders are emptied first. Usage: make_fuzz_seeds <corpus folder>
#include "fuzz_inputs.h"

#include "hart/hart_generic.h"
#include "sim/sim_frame.h"
#include "sim/sim_instrument.h"
#include "sim/sim_maker_instrument.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

const char* const kModelNames[kFuzzModelCount] = {"generic", "ue500", "up500", "k210", "hl600"};

std::size_t RequestIndex(const std::string& name) {
  const auto& requests = FuzzRequests();
  for (std::size_t i = 0; i < requests.size(); ++i)
    if (name == requests[i].Name) return i;
  return 0;
}

// The response code of an answer frame.
int ResponseCode(const Bytes& answer) {
  std::size_t i = 0;
  while (i < answer.size() && answer[i] == 0xFF) ++i;
  if (i >= answer.size()) return -1;
  i += (answer[i] & 0x80) ? 8 : 4;
  return i < answer.size() ? answer[i] : -1;
}

void Write(const fs::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void EmptyFolder(const fs::path& folder) {
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
}

std::optional<SimRequest> ParseRequest(const Bytes& frame) {
  std::optional<SimRequest> found;
  SimRequestParser parser;
  parser.OnRequest = [&](const SimRequest& request) { found = request; };
  parser.Feed(frame.data(), frame.size());
  return found;
}

class SeedMaker {
public:
  explicit SeedMaker(const fs::path& corpus)
      : answers_(corpus / "frame_analysis_fuzz"), requests_(corpus / "sim_request_fuzz") {
    EmptyFolder(answers_);
    EmptyFolder(requests_);
  }

  // Every request for one model and revision; `withRequests` also keeps the requests.
  void MakeFor(FuzzModel model, bool hart7, bool withRequests) {
    const auto& requests = FuzzRequests();
    const std::string prefix = std::string(kModelNames[static_cast<int>(model)]) + (hart7 ? "-hart7-" : "-hart5-");
    for (std::size_t index = 0; index < requests.size(); ++index) {
      const FuzzRequest& request = requests[index];
      // Each request meets a fresh instrument, in the state the program would have put it in.
      std::unique_ptr<SimInstrument> sim = MakeSim(model, hart7);
      for (const std::string& before : Preparation(model, request.Name)) Exchange(*sim, model, hart7, RequestIndex(before));
      Bytes frame;
      const std::optional<Bytes> answer = Exchange(*sim, model, hart7, index, &frame);
      if (frame.empty()) continue;  // not sent by this instrument class
      if (withRequests && requestsSeen_.insert(frame).second) Write(requests_ / (prefix + request.Name), frame);
      if (!answer) {
        std::cerr << prefix << request.Name << ": the simulated instrument did not answer\n";
        continue;
      }
      Bytes seed{static_cast<std::uint8_t>(index), AnswerInputFlags(model, hart7)};
      seed.insert(seed.end(), answer->begin(), answer->end());
      if (!AnalyseAnswerInput(seed.data(), seed.size())) {
        if (!hart7 && ResponseCode(*answer) == kRcNotImplemented) continue;  // a HART 7 command
        std::cerr << prefix << request.Name << ": the program does not accept the simulated answer (response code "
                  << ResponseCode(*answer) << ")\n";
        continue;
      }
      Write(answers_ / (prefix + request.Name), seed);
      answered_.insert(index);
      lastSeed_ = seed;
      lastRequest_ = frame;
    }
  }

  // Small broken ones, derived from the last valid seeds.
  void MakeBroken() {
    Bytes badCheck = lastSeed_;
    badCheck.back() ^= 0x5A;
    Write(answers_ / "broken-check-byte", badCheck);
    Write(answers_ / "broken-cut-short", Bytes(lastSeed_.begin(), lastSeed_.end() - 3));
    Write(answers_ / "broken-no-answer", Bytes(lastSeed_.begin(), lastSeed_.begin() + 2));
    Bytes badRequest = lastRequest_;
    badRequest.back() ^= 0x5A;
    Write(requests_ / "broken-check-byte", badRequest);
    Write(requests_ / "broken-preambles-only", Bytes(6, 0xFF));
  }

  // Requests without any accepted answer.
  std::vector<std::string> Unanswered() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < FuzzRequests().size(); ++i)
      if (!answered_.count(i)) names.push_back(FuzzRequests()[i].Name);
    return names;
  }

private:
  // Builds request `index` on a fresh instrument object (as the fuzz target does) and lets the
  // simulated instrument answer it; `frame` receives the request.
  static std::unique_ptr<SimInstrument> MakeSim(FuzzModel model, bool hart7) {
    const TDevice device = FuzzIdentity(model, hart7);
    SimIdentity identity;
    identity.ManufacturerID = device.DevFactID;
    identity.DeviceType = device.DevTypeID;
    identity.DeviceID = device.DevID;
    identity.HartRevision = static_cast<std::uint8_t>(device.DevHARTType);
    std::unique_ptr<SimInstrument> sim = MakeSimMakerInstrument(identity);
    sim->Config.Tag = "FUZZTAG";
    sim->Config.LongTag = "FUZZ LONG TAG";
    return sim;
  }

  // What the program sends before a request: remote mode for the maker's writes, fixed current
  // for a trim, calibration mode for the calibration table, a narrower range before moving it.
  static std::vector<std::string> Preparation(FuzzModel model, const std::string& name) {
    if (name.rfind("cmd045", 0) == 0) return {"cmd040-fixed-current-4mA"};
    if (name.rfind("cmd046", 0) == 0) return {"cmd040-fixed-current-20mA"};
    if (name.rfind("cmd037", 0) == 0) return {"cmd035-range"};
    if (model == FuzzModel::Generic) return {};
    if (name.rfind("cmd15", 0) == 0) return {"cmd130-enter-sensor-calibration"};
    return {"cmd130-enter-remote"};
  }

  std::optional<Bytes> Exchange(SimInstrument& sim, FuzzModel model, bool hart7, std::size_t index,
                                Bytes* frame = nullptr) {
    std::unique_ptr<THART_Generic> master = MakeFuzzInstrument(model, hart7);
    if (!FuzzRequests()[index].Build(*master)) return std::nullopt;
    const Bytes request = master->GetOutgoingFrame();
    if (frame) *frame = request;
    const std::optional<SimRequest> parsed = ParseRequest(request);
    if (!parsed || !sim.IsAddressed(*parsed)) {
      if (frame) std::cerr << FuzzRequests()[index].Name << ": the simulated instrument is not addressed\n";
      return std::nullopt;
    }
    now_ += 1000;
    const std::optional<SimAnswer> answer = sim.Answer(*parsed, now_);
    if (!answer) return std::nullopt;
    return answer->Bytes;
  }

  fs::path answers_, requests_;
  std::set<Bytes> requestsSeen_;
  std::set<std::size_t> answered_;
  Bytes lastSeed_, lastRequest_;
  std::int64_t now_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_fuzz_seeds <corpus folder, e.g. fuzz/corpus>\n";
    return 2;
  }
  SeedMaker maker(argv[1]);
  // The universal commands on both revisions; the maker's models on HART 5, as they are built.
  maker.MakeFor(FuzzModel::Generic, false, true);
  maker.MakeFor(FuzzModel::Generic, true, true);
  for (FuzzModel model : {FuzzModel::UE500, FuzzModel::UP500, FuzzModel::K210, FuzzModel::HL600})
    maker.MakeFor(model, false, model == FuzzModel::K210);
  maker.MakeBroken();
  const std::vector<std::string> unanswered = maker.Unanswered();
  for (const std::string& name : unanswered) std::cerr << name << ": no accepted answer from any model\n";
  return unanswered.empty() ? 0 : 1;
}
