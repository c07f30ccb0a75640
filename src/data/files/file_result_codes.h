#pragma once
// Result codes of the file savers and loaders (0 = success), and what each means to the user.
#include <string>

namespace FileResult {
constexpr int Ok = 0;
constexpr int NoFile = -1;               // load: the file does not exist, or (CSV, text) has no lines
constexpr int NotReadable = -2;          // load: cannot be read, or not well-formed XML
constexpr int HeadingNotRecognised = -3; // load: CSV heading or text-file header not recognised
constexpr int NoItemExpected = -4;       // load: nothing read, "Record_Number" ≥ 1
constexpr int NoItemDeclaredNone = -5;   // load: nothing read, "Record_Number" 0
constexpr int MoreThanDeclared = -6;     // load: more items than "Record_Number"
constexpr int FewerThanDeclared = -7;    // load: fewer items than "Record_Number"
constexpr int CountNotDeclared = -8;     // load: items read, no "Record_Number"
constexpr int NothingTakenOver = -9;     // load: no item could be taken over
constexpr int NoDataBlock = -12;         // load: the data block element is missing
constexpr int NoRoot = -13;              // load: the root element is missing
constexpr int NoItemNoCount = -14;       // load: nothing read and no "Record_Number"
constexpr int BadLine = -15;             // load: a value or line of the file cannot be used (the first is named)
constexpr int TooLarge = -16;            // load: the file is larger than any file of instrument data
constexpr int Stopped = -17;             // load: stopped on request (Ctrl+C) before anything was taken
constexpr int InvalidHeader = -200;      // load: invalid header
constexpr int UnknownKind = -201;        // load: the kind of file cannot be recognised
constexpr int NoFileName = -202;         // save, load
constexpr int NoContainer = -500;        // save: no data container assigned
constexpr int ContainerEmpty = -502;     // save: the container is empty
constexpr int NothingSelected = -503;    // save: no item selected for saving
constexpr int FewerWritten = -504;       // save: fewer items written than selected
constexpr int MoreWritten = -505;        // save: more items written than selected
constexpr int FileExists = -506;         // save: the file exists and overwriting is off
constexpr int CannotWrite = -507;        // save: the file could not be written (the old one is kept)
constexpr int CannotCreate = -508;       // save: a new file could not be written (none was made)
constexpr int ChecksumMismatch = -1000;  // load
constexpr int DeviceMismatch = -2000;    // load: another kind of instrument, loading not continued
constexpr int ApplyCheckFailed = -3000;  // load: the final check before taking values over failed
}  // namespace FileResult

// One line for the user: what happened and what to do ("" for 0).
std::string FileResultText(int code);
