#pragma once
// The user security levels of the programming windows and the check of an unlock password.
// A level is given when two MD5 digests match the expected ones of that level: the digest of the
// whole password and the digest of its last characters read as a decimal number (written back
// in decimal). The expected digests are settings (section "UserSecurity" of the settings file)
// whose defaults are built in; the typed password is never kept: the check takes it, empties it
// and compares every digest in full, so the time taken does not depend on what matched.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

class IniFile;

enum TUserSecurityLevel : std::uint8_t {
  usl_None = 17,
  usl_SuperUser = 51,
  usl_CalUser = 119,
  usl_ServiceUser = 127,
};

// The expected digests of the three levels: [0] of the whole password, [1] of its number part.
struct TUserSecurityDigests {
  std::array<QByteArray, 2> SuperUser, CalUser, ServiceUser;

  static constexpr const char* kSection = "UserSecurity";
  // The built-in values.
  static TUserSecurityDigests Defaults();
  // The values of `ini`; a key that is missing or not 32 hexadecimal characters keeps its default.
  static TUserSecurityDigests FromIni(const IniFile& ini);
};

// Which levels a window lets the user reach.
struct TUserSecurityPossible {
  bool SuperUser = true;
  bool CalUser = false;
  bool ServiceUser = false;
};

class TUserSecurityLevels {
public:
  // The digests every check uses (the defaults until the program installs its settings).
  static const TUserSecurityDigests& Digests();
  static void SetDigests(const TUserSecurityDigests& digests);

  // The level `password` unlocks (usl_None when none); `password` is overwritten and emptied.
  static std::uint8_t Check(QString& password, const TUserSecurityPossible& possible);
  // Text of the status panel for a level: "" below 18, "SuU" up to 118, "ClU" to 126, "SeU" from 127.
  static QString PanelText(int level);

  // MD5 of `text` (UTF-8) as 32 upper-case hexadecimal characters.
  static QByteArray Digest(const QString& text);
  // The last `count` characters of `password` read as a decimal number and written back in
  // decimal; "-1" when the password is shorter or they are not a number.
  static QString NumberPart(const QString& password, int count);
  // Equal digests, compared over every byte whatever differs.
  static bool SameDigest(const QByteArray& a, const QByteArray& b);
};
