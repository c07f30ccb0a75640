/*
 * Keeps the log lines and their error subset in two bounded deques and announces each row change
 * through LineRows and ErrorLineRows before the line events fire. Add_Log is the one way in: it
 * trims, stamps, stores, appends to the open file and then notifies. Saving writes the whole log
 * atomically. Auto-append instead keeps one FILE open from StartAutoAppend until StopAutoAppend, a
 * write failure or destruction, and writes each new line to it. Both use FileText and FormatLine,
 * so both files share one form.
 */
#include "link/log_model.h"

#include "core/atomic_file.h"
#include "core/clock.h"
#include "core/format.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

constexpr const char* kLineEnd = "\r\n";
// How much of an existing file StartAutoAppend reads when it looks for the header line.
constexpr size_t kHeaderSearchBytes = 1024;

std::string FileText(const std::deque<TLogLine>& lines) {
  std::string text = std::string(TLogModel::FileHeader) + kLineEnd;
  for (const TLogLine& line : lines) text += TLogModel::FormatLine(line) + kLineEnd;
  return text;
}

}  // namespace

TLogModel::TLogModel(int id) : FLogFormID(id) {
  // An id of 7 gives " - Node [07]"; the program-wide log (-1) keeps an empty caption.
  if (id != -1) FCaption = Format(" - Node [%0.2d]", {id});
}

TLogModel::~TLogModel() { CloseAppendFile(); }

void TLogModel::Add_Log(const std::string& className, const std::string& message, LogClass_Type logClass) {
  bool removed = false;
  // Trimming comes before adding, so the deque never holds more than MaxLines: the 1002nd line
  // first drops row 0, inside the LineRows.Remove call.
  if (static_cast<int>(FLines.size()) >= MaxLines) {
    FLogIsFull = true;
    LineRows.Remove(0, 0, [this] { FLines.pop_front(); });
    removed = true;
  }
  const TDateTimeParts now = LocalNow();
  TLogLine line;
  line.Sysdate = Format("%0.4d-%0.2d-%0.2d", {now.Year, now.Month, now.Day});
  line.Systime = Format("%0.2d:%0.2d:%0.2d", {now.Hour, now.Minute, now.Second});
  line.ClassName = className;
  line.Message = message;
  // Only the default LogClass_AutoByClassName looks the class up; an explicit class is kept even
  // when the name says otherwise.
  line.Class = logClass == LogClass_AutoByClassName ? LogClassByName(className) : logClass;
  const int row = static_cast<int>(FLines.size());
  LineRows.Insert(row, row, [&] { FLines.push_back(line); });

  // A failed append closes the stream before it logs its ERR line, so that nested Add_Log skips
  // the file and the recursion ends.
  if (FAutoAppendToFileModeOn && FAutoAppendFileStream) AppendToFile(line);

  // The error list gets the line only when its class bit is in FErrorInLogTypesList (FERR, ERR and
  // Warning by default), and it has its own MaxLines limit.
  const bool errorLine = (FErrorInLogTypesList & LogClassBit(line.Class)) != 0;
  bool errorRemoved = false;
  if (errorLine) {
    // The error list is held to the same length as the log itself.
    if (static_cast<int>(FErrorLines.size()) >= MaxLines) {
      ErrorLineRows.Remove(0, 0, [this] { FErrorLines.pop_front(); });
      errorRemoved = true;
    }
    const int errorRow = static_cast<int>(FErrorLines.size());
    ErrorLineRows.Insert(errorRow, errorRow, [&] { FErrorLines.push_back(line); });
  }
  // Listeners last: the model is complete when they look at it.
  OnLineAdded(line, removed);
  if (errorLine) OnErrorLineAdded(line, errorRemoved);
}

void TLogModel::AppendToFile(const TLogLine& line) {
  const std::string text = FormatLine(line) + kLineEnd;
  // errno is cleared so that a reason is reported only when fwrite or fflush set one; the flush
  // makes a full disk show up on this very line.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), FAutoAppendFileStream) == text.size() &&
      std::fflush(FAutoAppendFileStream) == 0)
    return;
  // The line stays in the log; appending stops (it would fail again for every line) and says so.
  const std::string reason = errno != 0 ? std::strerror(errno) : "write error";
  const std::string fileName = FAutoAppendToFileFileNameWithPath;
  StopAutoAppend();
  const std::string message = "Writing the log file " + fileName + " failed (" + reason +
                              "). Appending to it has stopped; choose another file to go on.";
  OnAppendFailed(fileName, message);
  Add_Log("ERR", message);
}

void TLogModel::Clear_Log() {
  // Clearing also forgets that the log was full; an open append file stays open.
  LineRows.Reset([this] {
    FLines.clear();
    FLogIsFull = false;
  });
  ErrorLineRows.Reset([this] { FErrorLines.clear(); });
  OnCleared();
}

std::string TLogModel::FormatLine(const TLogLine& line) {
  return line.Sysdate + " " + line.Systime + "\t" + line.ClassName + "\t" + line.Message;
}

std::string TLogModel::WithTxtExtension(const std::string& fileName) {
  std::filesystem::path path(fileName);
  // A name without an extension gains one: "log" gives "log.txt", and "log.csv" gives "log.txt"
  // too.
  path.replace_extension(".txt");
  return path.string();
}

bool TLogModel::SaveComLogToFile(const std::string& fileName) {
  // An empty log writes nothing and leaves the remembered name as it was.
  if (FLines.empty()) return false;
  if (!WriteFileAtomically(fileName, FileText(FLines))) return false;
  // While appending, the remembered name must stay that of the file that is open.
  if (!FAutoAppendToFileModeOn) FAutoAppendToFileFileNameWithPath = fileName;
  return true;
}

bool TLogModel::StartAutoAppend(const std::string& fileName, bool overwrite) {
  // The mode stays off until the new file has proved good, so any failure leaves appending
  // stopped.
  CloseAppendFile();
  FAutoAppendToFileModeOn = false;
  FAutoAppendToFileFileNameWithPath = fileName;
  FAutoAppendFileOverWriteOn = overwrite;

  std::error_code ec;
  // An error from exists counts as a missing file, so a new file is written.
  const bool exists = std::filesystem::exists(fileName, ec);
  if (!exists || overwrite) {
    // A whole new file: written atomically, then opened for appending.
    if (WriteFileAtomically(fileName, FileText(FLines))) FAutoAppendFileStream = std::fopen(fileName.c_str(), "abe");
  } else if ((FAutoAppendFileStream = std::fopen(fileName.c_str(), "r+be"))) {
    // An existing file is opened without truncation and its first 1024 bytes are searched for the
    // header; a shorter file gives a shorter head.
    std::string head(kHeaderSearchBytes, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), FAutoAppendFileStream));
    // Writes must extend the file, so the position moves to its end after the read; a failed seek
    // refuses the file as well.
    if (head.find(FileHeader) == std::string::npos || std::fseek(FAutoAppendFileStream, 0, SEEK_END) != 0)
      CloseAppendFile();  // not one of our log files: refused
  }

  // No stream here means the atomic write, fopen or the header check failed.
  if (!FAutoAppendFileStream) {
    FAutoAppendToFileFileNameWithPath.clear();
    return false;
  }
  FAutoAppendToFileModeOn = true;
  return true;
}

void TLogModel::StopAutoAppend() {
  CloseAppendFile();
  FAutoAppendToFileModeOn = false;
}

void TLogModel::CloseAppendFile() {
  // Setting the pointer to null lets StopAutoAppend and the destructor both call this without a
  // second fclose.
  if (FAutoAppendFileStream) std::fclose(FAutoAppendFileStream);
  FAutoAppendFileStream = nullptr;
}
