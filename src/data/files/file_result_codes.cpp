/*
 * Maps each FileResult code to the one line the user sees; codes that call for the same action
 * share a text, and success gives the empty text.
 */
#include "data/files/file_result_codes.h"

#include "core/format.h"
#include "data/files/file_values.h"

std::string FileResultText(int code) {
  using namespace FileResult;
  switch (code) {
    case Ok: return "";
    case NoFile: return "The file does not exist or is empty; check the file name.";
    case NotReadable: return "The file cannot be read or is not well-formed XML; check that it is the right file.";
    case HeadingNotRecognised: return "The file's heading is not recognised; check that the file is of the right kind.";
    // The three cases of an empty read differ only in what "Record_Number" said, which does not
    // change what the user has to do.
    case NoItemExpected:
    case NoItemDeclaredNone:
    case NoItemNoCount: return "The file holds no item that could be read; check the file's content.";
    // Too many items, too few, or no declared count at all each point to a file that may be
    // incomplete.
    case MoreThanDeclared:
    case FewerThanDeclared:
    case CountNotDeclared: return "The number of items in the file does not match its declared count; the file may be incomplete.";
    case BadLine:
      return "A value or line of the file cannot be used, so nothing was loaded; correct the file and load it again.";
    case TooLarge:
      // The limit is written with FileSizeText, so the message follows the value of
      // kMaxLoadFileBytes.
      return Format("The file is larger than %s, more than any instrument's data; nothing was loaded. Check that it "
                    "is the right file.",
                    {FileSizeText(kMaxLoadFileBytes)});
    case Stopped: return "The load was stopped before anything was taken over.";
    case NothingTakenOver: return "No item of the file could be taken over; check that the file fits this instrument.";
    case NoDataBlock: return "The file has no data block; check that it is the right kind of file.";
    case NoRoot: return "The file is XML but not of this kind; check that it is the right file.";
    case InvalidHeader: return "The file's header is invalid or incomplete; the file was not loaded.";
    case UnknownKind: return "The file format is unknown; use a file saved by this program.";
    case NoFileName: return "No file name was given.";
    case NoContainer: return "There is nothing to save from (no data assigned).";
    case ContainerEmpty: return "There is nothing to save: the list is empty.";
    case NothingSelected: return "No item is selected for saving; select the items to save.";
    // A count mismatch in either direction gets the same text: the file was not saved.
    case FewerWritten:
    case MoreWritten: return "The file was not saved: the number of items written did not match the selection.";
    case FileExists: return "The file exists already; allow overwriting or choose another name.";
    // CannotWrite and CannotCreate share the advice and differ only in what became of an earlier
    // file: kept, or none replaced.
    case CannotWrite:
      return "The file could not be written; check the folder and the free space (the existing file was kept).";
    case CannotCreate:
      return "The file could not be written; check the folder and the free space (no file was replaced).";
    case ChecksumMismatch: return "The file's checksum does not match its content: the file is damaged and was not used.";
    case DeviceMismatch: return "The file belongs to another kind of instrument; it was not loaded.";
    case ApplyCheckFailed: return "The values of the file do not fit this instrument; nothing was taken over.";
    // Codes not listed, such as -10 or -11, show their number, as in "File error (-10).".
    default: return Format("File error (%d).", {code});
  }
}
