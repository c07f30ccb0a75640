/*
 * Gives a window's run an error handler that puts the network's error to the user. Ending errors
 * are only told. Other errors hold the network with DecideLater and answer it with Decide once the
 * user picks a button. The window is tracked by QPointer, so a closed window neither shows the
 * question nor answers it.
 */
#include "windows/device_run_prompts.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "windows/prompt_service.h"

void AskRunErrorsThroughPrompts(TDeviceRun& run, QWidget* window) {
  THARTNetwork* network = &run.Network();
  QPointer<QWidget> owner(window);
  run.OnError = [network, owner](const std::string& message, TRetryErrorMode& mode) {
    if (!owner) return;
    const QString text = QObject::tr("Error: ") + QString::fromStdString(message);
    // The two ending modes leave nothing to decide, so only a message is shown; a write-protect
    // error gets the password text instead of the raw message.
    if (mode == rt_errMode_immediately_end_process || mode == rt_errMode_EndError) {
      PromptService::Instance().Tell(
          PromptKind::Error,
          message.find("INWRITE PROTECT!") != std::string::npos
              ? QObject::tr("The device is password protected!\r\nThe entered password is wrong, enter the correct password and try again!")
              : text,
          owner);
      return;
    }
    // Only the Next mode offers Ignore; the other modes offer Retry and Cancel.
    const bool next = mode == rt_errMode_Next;
    network->DecideLater();
    // The network outlives the window's run: the window waits for the answer, and a window that
    // closes meanwhile cancels its run, which ends the wait.
    PromptService::Instance().Ask(
        PromptRequest{PromptKind::Error, next ? text + "\r\n" + QObject::tr("Retry, Cancel, or jump to the next item (Ignore)?") : text,
                      pb_Cancel | pb_Retry | (next ? pb_Ignore : 0), owner},
        [network, owner](int answer) {
          if (!owner) return;
          // Retry and Ignore map to their modes; Cancel or any other answer ends the run.
          network->Decide(answer == pb_Retry ? rt_errMode_Retry : answer == pb_Ignore ? rt_errMode_Next : rt_errMode_End);
        });
  };
}
