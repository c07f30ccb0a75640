#pragma once
// A window that may hold something the user has not sent or saved yet and would ask about it
// before it goes. When the program ends, each such window is asked once, one after another:
// it asks its question as its own close would and tells whether it let go (the program may end)
// or the user wants to stay (the program keeps running, every window as it was).
#include <functional>

class TQuitCloseable {
public:
  // `done(true)`: nothing is left to ask (the window may go with the program); `done(false)`:
  // the user chose to stay. Called once, possibly later (after the answer or after a send).
  virtual void CloseForQuit(std::function<void(bool mayQuit)> done) = 0;

protected:
  ~TQuitCloseable() = default;
};
