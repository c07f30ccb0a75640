#pragma once
// One running copy per user: a lock file in the user's runtime folder marks the running copy,
// which listens on a local socket beside it. A second start finds the lock held, sends the one
// fixed "come forward" message and ends. The listener accepts that message only, and only from
// the same user; anything else is dropped.
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
  Q_OBJECT
public:
  static constexpr const char* kComeForwardMessage = "hartdesk: come forward\n";

  // `folder`: where the lock and the socket live (the user's runtime folder by default).
  explicit SingleInstance(const QString& folder = QString(), QObject* parent = nullptr);
  ~SingleInstance() override;

  // Takes the lock and starts listening; false when another copy holds it.
  bool TryBecomePrimary();
  // Asks the running copy to come forward; false when none answered.
  bool SendComeForward(int timeoutMs = 2000);
  QString SocketPath() const { return folder_ + QStringLiteral("/hartdesk.socket"); }

signals:
  void ComeForward();

private:
  void Accept();
  void Read(QLocalSocket* socket);

  QString folder_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};
