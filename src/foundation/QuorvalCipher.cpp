// Operator password cipher of the utility library (libsodium AEAD, bound to the operator).
#include "foundation/QuorvalCipher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only texts with this prefix are deciphered.
const QLatin1StringView kPrefix("SC2:");
// Recognised only so it can be refused with its own message.
const QLatin1StringView kOldPrefix("SC1:");
const char *kKeyFileName = "signal-console.key";

// Key and key file set in code: set and read by the thread that logs in and edits
// the operators (the user-interface thread), or the password tool's only thread.
QByteArray g_key;      // set in code; takes precedence
// An empty value means the default lookup.
QString g_keyFile;     // set in code; else environment, else beside the program

// Associated data of a stored text: what it is and whose it is.
QByteArray associatedData(const QString &userId)
{
    // The NUL keeps the fixed label apart from the identifier. A stored text is bound to both the
    // password column and the operator, so a text copied to another operator's row fails
    // authentication.
    return QByteArrayLiteral("SCS_M_USER.USER_PW") + '\0' + userId.toUtf8();
}

void ensureSodium()
{
    // sodium_init runs once, even with several threads calling. Its result is remembered, so after
    // a failure every later call throws.
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = sodium_init() >= 0; });
    if (!ok)
        throw EPasswordCipherError(QStringLiteral("the crypto library could not be started"));
}

QString defaultKeyFile()
{
    // The environment variable wins over the file beside the program.
    const QString env = qEnvironmentVariable("SC_PASSWORD_KEY_FILE");
    if (!env.isEmpty())
        return env;
    // Without an application object the program folder is unknown, so the current directory is
    // used.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QDir::currentPath();
    return QDir(dir).filePath(QLatin1StringView(kKeyFileName));
}

QByteArray currentKey()
{
    // A key set by code skips every file lookup.
    if (!g_key.isEmpty())
        return g_key;
    const QString file = g_keyFile.isEmpty() ? defaultKeyFile() : g_keyFile;
    QByteArray key;
    QString error;
    // The file is read again on every call, so a replaced key file takes effect on the next
    // encipher or decipher. A missing or malformed file throws with the loader's reason.
    if (!LoadPasswordKeyFile(file, &key, &error))
        throw EPasswordCipherError(error);
    return key;
}

} // namespace

QString PasswordKeyFile()
{
    return g_keyFile.isEmpty() ? defaultKeyFile() : g_keyFile;
}

void SetPasswordKeyFile(const QString &path)
{
    g_keyFile = path;
}

void SetPasswordKeyForTest(const QByteArray &key)
{
    // A key of the wrong size is refused, and any key already set stays in place.
    if (key.size() != PasswordKeySize)
        throw EPasswordCipherError(
            QStringLiteral("a password key has %1 bytes, not %2").arg(PasswordKeySize).arg(key.size()));
    g_key = key;
}

void ResetPasswordKeyForTest()
{
    // The key bytes are wiped before the array is released.
    if (!g_key.isEmpty())
        sodium_memzero(g_key.data(), size_t(g_key.size()));
    g_key.clear();
    g_keyFile.clear();
}

bool LoadPasswordKeyFile(const QString &path, QByteArray *key, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile f(path);
    if (!f.exists())
        return fail(QStringLiteral("password key file %1 is missing").arg(QDir::toNativeSeparators(path)));
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("password key file %1 cannot be read: %2")
                        .arg(QDir::toNativeSeparators(path), f.errorString()));
    // At most 4096 bytes are read.
    const QByteArray raw = f.read(4096);
    QByteArray k;
    // A file of exactly 32 bytes is taken as a raw key, even if those bytes are printable. A
    // 65-byte file of 64 digits and a line end goes to the hexadecimal branch.
    if (raw.size() == PasswordKeySize) {
        k = raw;
    } else {
        QByteArray hex;
        // All whitespace is dropped, including blanks between digits.
        for (char c : raw)
            if (!QChar::isSpace(uchar(c)))
                hex.append(c);
        // After the blanks are removed, exactly 64 characters must remain and all must be
        // hexadecimal digits.
        bool allHex = hex.size() == 2 * PasswordKeySize;
        for (char c : hex)
            allHex = allHex && std::isxdigit(uchar(c));
        if (!allHex)
            return fail(QStringLiteral("password key file %1 does not hold a %2-byte key "
                                       "(64 hexadecimal digits)")
                            .arg(QDir::toNativeSeparators(path))
                            .arg(PasswordKeySize));
        // 64 digits decode to the 32 key bytes.
        k = QByteArray::fromHex(hex);
    }
    if (key)
        *key = k;
    return true;
}

bool WritePasswordKeyFile(const QString &path, const QByteArray &key, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The size is checked first, so a bad key never creates a file.
    if (key.size() != PasswordKeySize)
        return fail(QStringLiteral("a password key has %1 bytes, not %2").arg(PasswordKeySize).arg(key.size()));
    const QByteArray native = QFile::encodeName(path);
    // Created with mode 0600 in one step: the key is never readable by others, not
    // even for a moment.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // O_EXCL makes creation fail when the file exists, so an existing key is never overwritten.
    if (fd < 0)
        return fail(QStringLiteral("password key file %1 cannot be created: %2")
                        .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(strerror(errno))));
    // The umask can only narrow the mode; make sure of it all the same.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    const QByteArray text = PasswordKeyFileText(key);
    // One write call; a short write counts as a failure.
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    const bool closed = ::close(fd) == 0;
    // After a failed write or close the file is removed, so no partial key file remains to be
    // loaded later.
    if (!written || !closed) {
        QFile::remove(path);
        return fail(QStringLiteral("password key file %1 cannot be written").arg(QDir::toNativeSeparators(path)));
    }
    return true;
}

bool PasswordKeyFileIsPrivate(const QString &path, QString *perms)
{
    struct stat st {};
    // A file that cannot be examined, such as a missing one, counts as private.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return true;
    if (perms)
        *perms = QStringLiteral("%1").arg(uint(st.st_mode & 07777), 4, 8, QLatin1Char('0'));
    // Any group or other bit fails the check: 0640 and 0604 are refused; 0600 and 0700 pass.
    return (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QByteArray GeneratePasswordKey()
{
    ensureSodium();
    // The buffer is left uninitialised; the keygen call fills all 32 bytes with a random key.
    QByteArray k(PasswordKeySize, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(k.data()));
    return k;
}

QByteArray PasswordKeyFileText(const QByteArray &key)
{
    // Lower-case digits and a line end make 65 bytes, which the loader reads back through its
    // hexadecimal branch.
    return key.toHex() + '\n';
}

QString Encrypt(const QString &userId, const QString &password)
{
    static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == PasswordKeySize, "key size");
    ensureSodium();
    // The key is fetched after the library starts. A missing key throws before anything is
    // enciphered.
    const QByteArray key = currentKey();
    QByteArray plain = password.toUtf8(); // exactly as typed
    const QByteArray ad = associatedData(userId);
    constexpr qsizetype nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    // Nonce (24), tag (16) and ciphertext. A 3-byte password gives 43 bytes, which encode to 60
    // base64 characters plus the 4-character prefix.
    QByteArray out(nonceSize + crypto_aead_xchacha20poly1305_ietf_ABYTES + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // A fresh random nonce on every call means the same password is stored as a different text
    // each time.
    randombytes_buf(nonce, nonceSize);
    unsigned long long boxSize = 0;
    const int rc = crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + nonceSize, &boxSize, reinterpret_cast<const unsigned char *>(plain.constData()),
        quint64(plain.size()), reinterpret_cast<const unsigned char *>(ad.constData()), quint64(ad.size()),
        nullptr, nonce, reinterpret_cast<const unsigned char *>(key.constData()));
    // The plain copy is wiped before the result is checked, so it is cleared on failure too.
    sodium_memzero(plain.data(), size_t(plain.size()));
    if (rc != 0)
        throw EPasswordCipherError(QStringLiteral("the password could not be enciphered"));
    // Trims the buffer to the length libsodium reports.
    out.resize(nonceSize + qsizetype(boxSize));
    return kPrefix + QString::fromLatin1(out.toBase64());
}

QString Decrypt(const QString &userId, const QString &stored)
{
    ensureSodium();
    // Blanks around the stored text are ignored.
    const QString s = stored.trimmed();
    if (s.startsWith(kOldPrefix))
        throw EPasswordCipherError(QStringLiteral(
            "the stored password is in the older form that is not bound to its operator; set it again"));
    if (!s.startsWith(kPrefix))
        throw EPasswordCipherError(QStringLiteral("the stored password is not an enciphered text"));
    // Decoding is strict: any character outside base64 makes the text malformed.
    const auto decoded = QByteArray::fromBase64Encoding(s.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw EPasswordCipherError(QStringLiteral("the stored password is malformed"));
    const QByteArray box = *decoded;
    constexpr qsizetype nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    const qsizetype minSize = nonceSize + crypto_aead_xchacha20poly1305_ietf_ABYTES;
    // Texts shorter than nonce plus tag, 40 bytes, are refused before the key is loaded. Malformed
    // texts are reported even without a key file; an empty password gives exactly 40.
    if (box.size() < minSize)
        throw EPasswordCipherError(QStringLiteral("the stored password is malformed"));
    const QByteArray key = currentKey();
    const QByteArray ad = associatedData(userId);
    // Sized to the ciphertext alone; the nonce and tag are excluded.
    QByteArray plain(box.size() - minSize, Qt::Uninitialized);
    unsigned long long plainSize = 0;
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    // The tag covers the ciphertext and the operator-bound associated data. Any mismatch fails the
    // whole call and returns no plaintext.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char *>(plain.data()), &plainSize, nullptr, nonce + nonceSize,
            quint64(box.size() - nonceSize), reinterpret_cast<const unsigned char *>(ad.constData()),
            quint64(ad.size()), nonce, reinterpret_cast<const unsigned char *>(key.constData()))
        != 0)
        throw EPasswordCipherError(QStringLiteral(
            "the stored password does not open with this key for this operator "
            "(wrong key, another operator's text or altered text)"));
    // Only the plainSize bytes reported by libsodium are converted.
    const QString result = QString::fromUtf8(plain.constData(), qsizetype(plainSize));
    // Wiped only after the QString copy is made.
    sodium_memzero(plain.data(), size_t(plain.size()));
    return result;
}

QString DecryptByLockBox(const QString &userId, const QString &stored)
{
    return Decrypt(userId, stored);
}

bool TryDecrypt(const QString &userId, const QString &stored, QString *password, QString *error)
{
    try {
        // Only EUtilityError and its subclasses, including the cipher's errors, are turned into
        // false; any other exception passes through.
        const QString p = Decrypt(userId, stored);
        if (password)
            *password = p;
        return true;
    } catch (const EUtilityError &e) {
        if (error)
            *error = e.Message();
        // A failure clears the output, so no earlier value is left in it.
        if (password)
            password->clear();
        return false;
    }
}
