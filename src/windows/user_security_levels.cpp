/*
 * Keeps one process-wide set of expected password digests, starting from built-in defaults and
 * replaceable from an ini file, and checks a typed password against them. Check hashes the whole
 * password and a numeric tail of it, compares both against each level's digest pair and returns
 * the level decided by the first pair whose whole-password digest matches. The typed text and each
 * intermediate copy are overwritten before they are released.
 */
#include "windows/user_security_levels.h"

#include "core/ini_file.h"

#include <QCryptographicHash>

#include <algorithm>

namespace {

TUserSecurityDigests& Installed() {
  // Built from the defaults on first use; SetDigests replaces the whole set at once.
  static TUserSecurityDigests digests = TUserSecurityDigests::Defaults();
  return digests;
}

bool IsDigestText(const QByteArray& text) {
  // Accepts only 32 characters of 0-9 and A-F; ReadPair upper-cases first, so lower-case hex in
  // the file also passes.
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

void ReadPair(const IniFile& ini, const char* name, std::array<QByteArray, 2>& pair) {
  for (int i = 0; i < 2; ++i) {
    // Keys are the name plus Digest1 or Digest2, e.g. SuperUserDigest1; a missing or malformed
    // value keeps the default.
    const std::string key = std::string(name) + "Digest" + std::to_string(i + 1);
    const QByteArray value =
        QByteArray::fromStdString(ini.ReadString(TUserSecurityDigests::kSection, key)).trimmed().toUpper();
    if (IsDigestText(value)) pair[i] = value;
  }
}

// Overwrites the characters before the string lets them go.
void Wipe(QString& text) {
  text.fill(QChar(u'\0'));
  text.clear();
}
void Wipe(QByteArray& bytes) {
  bytes.fill('\0');
  bytes.clear();
}

}  // namespace

TUserSecurityDigests TUserSecurityDigests::Defaults() {
  TUserSecurityDigests d;
  d.SuperUser = {QByteArray("4248FC39ADE542A1832E0C11F7D6A259"), QByteArray("B52340B4DE4566B804C9880AA0B4AF5F")};
  d.CalUser = {QByteArray("E3688C2A24D26A7BDF935251396631AF"), QByteArray("76E29A9F2D8037429C360BDEFCCA0F57")};
  d.ServiceUser = {QByteArray("4978D4077F233DD9AC631FE1C81590FF"), QByteArray("332E7C04D4B04597A1E1417B13E88A7E")};
  return d;
}

TUserSecurityDigests TUserSecurityDigests::FromIni(const IniFile& ini) {
  TUserSecurityDigests d = Defaults();
  ReadPair(ini, "SuperUser", d.SuperUser);
  ReadPair(ini, "CalUser", d.CalUser);
  ReadPair(ini, "ServiceUser", d.ServiceUser);
  return d;
}

const TUserSecurityDigests& TUserSecurityLevels::Digests() { return Installed(); }
void TUserSecurityLevels::SetDigests(const TUserSecurityDigests& digests) { Installed() = digests; }

QByteArray TUserSecurityLevels::Digest(const QString& text) {
  QByteArray bytes = text.toUtf8();
  // MD5 as upper-case hex, always 32 characters, the same form IsDigestText accepts from the file.
  QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper();
  Wipe(bytes);
  return digest;
}

QString TUserSecurityLevels::NumberPart(const QString& password, int count) {
  // The number in the last count characters, rewritten without leading zeros: for "ab01234" count
  // 5 gives "1234" and count 4 gives "1234"; too short or not a number gives "-1", which is still
  // hashed.
  if (password.size() < count) return QStringLiteral("-1");
  bool ok = false;
  const qlonglong number = password.right(count).toLongLong(&ok, 10);
  return ok ? QString::number(number) : QStringLiteral("-1");
}

bool TUserSecurityLevels::SameDigest(const QByteArray& a, const QByteArray& b) {
  const qsizetype n = std::max(a.size(), b.size());
  // A length difference already marks a mismatch; the loop still runs over the longer length,
  // padding with zero, and does not stop at the first differing byte.
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned>(x ^ y);
  }
  return diff == 0;
}

std::uint8_t TUserSecurityLevels::Check(QString& password, const TUserSecurityPossible& possible) {
  const TUserSecurityDigests& expected = Digests();
  QByteArray whole = Digest(password);
  QString last4 = NumberPart(password, 4), last5 = NumberPart(password, 5);
  QByteArray number4 = Digest(last4), number5 = Digest(last5);
  Wipe(password);
  Wipe(last4);
  Wipe(last5);
  struct Level {
    std::uint8_t Value;
    bool Possible;
    const std::array<QByteArray, 2>& Expected;
    const QByteArray& Number;
  };
  const Level levels[] = {
      {usl_SuperUser, possible.SuperUser, expected.SuperUser, number4},
      {usl_CalUser, possible.CalUser, expected.CalUser, number5},
      {usl_ServiceUser, possible.ServiceUser, expected.ServiceUser, number5},
  };
  // Every comparison runs; the first level whose first digest matches decides.
  std::uint8_t result = usl_None;
  bool decided = false;
  for (const Level& level : levels) {
    const bool first = SameDigest(whole, level.Expected[0]);
    const bool second = SameDigest(level.Number, level.Expected[1]);
    const bool take = first && !decided;
    // The deciding level is granted only when possible allows it and its tail digest equals the
    // second entry; otherwise the result stays usl_None even if a later level would match fully.
    if (take && level.Possible && second) result = level.Value;
    decided = decided || first;
  }
  Wipe(whole);
  Wipe(number4);
  Wipe(number5);
  return result;
}

QString TUserSecurityLevels::PanelText(int level) {
  // Levels below 18 get no text; the thresholds are then tested highest first, so a level reaching
  // usl_ServiceUser reads SeU before the lower ones are tried.
  if (level < 18) return QString();
  if (level >= usl_ServiceUser) return QStringLiteral("SeU");
  if (level >= usl_CalUser) return QStringLiteral("ClU");
  return QStringLiteral("SuU");
}
