#pragma once
// The lines of a communication log (one per network, or one for the whole program) below the
// window that shows them: timestamped lines with a class name and a message, at most 1001 of
// them (the oldest goes first, and the log remembers that it was full), a separate list of the
// lines whose class counts as an error, saving to a text file and appending every new line to
// a text file as it arrives. Frame dumps reach it already masked, so secrets never get here.
//
// Every network keeps its recent traffic from its start, whether a window shows it or not.
//
// File form (lines end CR LF): the header "System Time\tClass\tMessage", then per line
// "yyyy-mm-dd hh:nn:ss\tclass\tmessage" (the date too, since a saved log may span days).
#include "core/event.h"
#include "core/list_change_events.h"
#include "link/log_sink.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>

struct TLogLine {
  std::string Sysdate;  // "yyyy-mm-dd"
  std::string Systime;  // "hh:nn:ss"
  std::string ClassName;
  std::string Message;
  LogClass_Type Class = LogClass_None;
  bool operator==(const TLogLine&) const = default;
};

// Classes as a set of bits; only classes 0-15 can be members.
using TLogClassSet = std::uint16_t;
constexpr TLogClassSet LogClassBit(LogClass_Type c) {
  return static_cast<int>(c) < 16 ? static_cast<TLogClassSet>(1u << static_cast<int>(c)) : 0;
}

class TLogModel : public TLogSink {
public:
  static constexpr int MaxLines = 1001;
  static constexpr const char* FileHeader = "System Time\tClass\tMessage";

  // `id`: the network number, -1 for the program-wide log.
  explicit TLogModel(int id = -1);
  ~TLogModel() override;
  TLogModel(const TLogModel&) = delete;
  TLogModel& operator=(const TLogModel&) = delete;

  int LogFormID() const { return FLogFormID; }
  // Text appended to the window title: " - Node [07]", empty for the program-wide log.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption) { FCaption = caption; }

  void Add_Log(const std::string& className, const std::string& message,
               LogClass_Type logClass = LogClass_AutoByClassName) override;
  void Clear_Log();
  bool GetLogIsFull() const { return FLogIsFull; }
  const std::deque<TLogLine>& Lines() const { return FLines; }
  const std::deque<TLogLine>& ErrorLines() const { return FErrorLines; }
  // Whether the lines held span more than one day (a window then shows their dates too).
  bool SpansDays() const { return !FLines.empty() && FLines.front().Sysdate != FLines.back().Sysdate; }

  TLogClassSet ErrorInLogTypesList() const { return FErrorInLogTypesList; }
  void SetErrorInLogTypesList(TLogClassSet classes) { FErrorInLogTypesList = classes; }

  // One line in the file form, without the line end.
  static std::string FormatLine(const TLogLine& line);
  // The name with its extension replaced by (or extended with) ".txt".
  static std::string WithTxtExtension(const std::string& fileName);

  // Writes the header and every line (atomically); false when there are no lines or the write
  // failed. After a successful save the name becomes the append file's name unless appending.
  bool SaveComLogToFile(const std::string& fileName);

  // Starts appending every new line to `fileName`. A new file, or one to be overwritten, gets the
  // header and the lines held now; an existing file is appended to only if its first 1024 bytes
  // hold the header line. On failure the remembered name is cleared and false is returned.
  bool StartAutoAppend(const std::string& fileName, bool overwrite);
  void StopAutoAppend();
  bool AutoAppendToFileModeOn() const { return FAutoAppendToFileModeOn; }
  const std::string& AutoAppendFileName() const { return FAutoAppendToFileFileNameWithPath; }
  bool AutoAppendFileOverWriteOn() const { return FAutoAppendFileOverWriteOn; }

  // A line was added (and the oldest dropped to make room, when `oldestRemoved`). Any number of
  // log windows may listen (Connect).
  Event<void(const TLogLine& line, bool oldestRemoved)> OnLineAdded;
  Event<void(const TLogLine& line, bool oldestRemoved)> OnErrorLineAdded;
  Event<void()> OnCleared;
  // Appending a line to the file failed: appending has stopped (the line is kept in the log, and
  // an "ERR" line with `message` follows).
  Event<void(const std::string& fileName, const std::string& message)> OnAppendFailed;
  // Row announcements of Lines() and ErrorLines(): the oldest line leaving row 0, a new line at
  // the end, a reset when the log is cleared.
  ListChangeEvents LineRows;
  ListChangeEvents ErrorLineRows;

private:
  void CloseAppendFile();
  void AppendToFile(const TLogLine& line);

  int FLogFormID;
  std::string FCaption;
  bool FLogIsFull = false;
  TLogClassSet FErrorInLogTypesList =
      LogClassBit(LogClass_FERR) | LogClassBit(LogClass_ERR) | LogClassBit(LogClass_Warning);
  std::deque<TLogLine> FLines;
  std::deque<TLogLine> FErrorLines;
  bool FAutoAppendToFileModeOn = false;
  std::string FAutoAppendToFileFileNameWithPath;
  bool FAutoAppendFileOverWriteOn = false;
  std::FILE* FAutoAppendFileStream = nullptr;
};
