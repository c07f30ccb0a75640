#pragma once
// Classes of communication log lines. The class decides a line's colours and whether it is also
// listed among the errors; callers usually pass the class name and let it be looked up.
#include <string_view>

enum LogClass_Type {
  LogClass_None,
  LogClass_AutoByClassName,  // a request: find the class from the class name
  LogClass_STX,
  LogClass_FERR,
  LogClass_ERR,
  LogClass_ACK,
  LogClass_Retry,
  LogClass_Failure,
  LogClass_Warning
};

// The class of a class name, in any letter case ("STX", "FERR", "ERR", "ACK", "RETRY",
// "FAILURE", "WARNING"); any other name is LogClass_None.
LogClass_Type LogClassByName(std::string_view className);
