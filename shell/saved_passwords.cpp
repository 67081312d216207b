/*
 * Keeps connection passwords in an INI file as hex text sealed with AES-256-GCM under a per-user
 * key held in a separate folder. Storing goes through SealPassword, which makes the key on first
 * use; loading tries UnsealPassword and falls back to the older XOR form when that fails.
 * MovePasswordsOutOfSettingsFile applies the same two readings to entries in the settings file and
 * stores the result sealed. Both save options come from the current connection settings, so these
 * must be loaded before a password is read or moved. Plaintext and key buffers are overwritten
 * after use at several steps, and new code paths should keep that up.
 */
#include "shell/saved_passwords.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/ini_profile.h"
#include "platform/kernel/file_replace.h"
#include "platform/windows.h"
#include "resources/kernel_ids.h"
#include "shell/connection_settings.h"
#include "shell/embedded_dictionary.h"

namespace {

constexpr char kCredentialsFile[] = "TQCRED.INI";
constexpr char kCredentialsSection[] = "Credentials";
constexpr char kKeyFile[] = "credentials.key";
// The older form's scramble key is a setting; this is its default.
constexpr char kScrambleKeyKey[] = "PasswordScramble";
constexpr char kDefaultScrambleKey[] = "qelvnr";
// A sealed value is the nonce, the encrypted password and the tag, in that order, written as hex.
// SealPassword and UnsealPassword must agree on these sizes; changing one makes stored values
// unreadable.
constexpr std::size_t kKeyBytes = 32, kNonceBytes = 12, kTagBytes = 16;
// Counted in hex characters: a password of n bytes takes 2 * (12 + n + 16), so 1024 hold up to 484
// bytes.
constexpr std::size_t kMaxStoredChars = 1024;

using Key = std::array<unsigned char, kKeyBytes>;

void Wipe(std::string& secret) {
    // clear() alone only resets the length and would leave the characters in the buffer.
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

std::string Hex(const unsigned char* bytes, std::size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 15]);
    }
    return out;
}

// Takes lower-case digits only, as Hex writes them; anything else, "A" to "F" included, gives -1.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Two digits make a byte: "a3" is 10 * 16 + 3 = 163. An odd length or a foreign character fails,
// and out may then hold the bytes read so far.
bool FromHex(const std::string& hex, std::vector<unsigned char>& out) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        out.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return true;
}

// The user's sealing key, made on first use; false when the private folder cannot hold it.
bool UserKey(Key& key, bool create) {
    const std::string folder = tq::PrivateDataFolder(create);
    if (folder.empty()) {
        return false;
    }
    const std::string path = folder + "/" + kKeyFile;
    // Only a regular file is a key: a FIFO's open or read would wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd >= 0) {
        const ssize_t got = ::read(fd, key.data(), key.size());
        ::close(fd);
        // Only a full 32 bytes count as a key; a shorter file is treated like a missing one.
        if (got == static_cast<ssize_t>(key.size())) {
            return true;
        }
    }
    // Without create the search ends here. With it a fresh random key is written, and values
    // sealed under an earlier key can no longer be unsealed.
    if (!create || RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        return false;
    }
    tq::ReplaceOptions options;
    options.newFileMode = 0600;
    options.forceMode = true;
    return tq::ReplaceFileContents(
        path, std::string_view(reinterpret_cast<const char*>(key.data()), key.size()), options);
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

std::string ReadCredential(LPCSTR key) {
    std::vector<char> buffer(kMaxStoredChars + 1);
    GetPrivateProfileString(kCredentialsSection, key, "", buffer.data(), static_cast<DWORD>(buffer.size()),
                            tq::CredentialsFilePath().c_str());
    std::string value = buffer.data();
    // The string has its own copy by now, so the raw buffer is overwritten before it is freed.
    std::fill(buffer.begin(), buffer.end(), '\0');
    return value;
}

std::string ScrambleKey() {
    // Six characters and the terminator.
    char key[7] = {};
    GetAppIniString(kScrambleKeyKey, key, sizeof key, kDefaultScrambleKey);
    return key;
}

}  // namespace

// The password is emptied first, so every early return leaves it empty. Either save option is
// enough to read any key. A value that neither form can read also ends as an empty password and 0.
int LoadSavedPassword(std::string& password, LPCSTR key) {
    Wipe(password);
    const ConnectionSettings& settings = CurrentConnection();
    if (key == nullptr || (!settings.savePassword && !settings.saveDictPassword)) {
        return 0;
    }
    std::string stored = ReadCredential(key);
    if (stored.empty()) {
        return 0;
    }
    if (!tq::UnsealPassword(stored, password)) {
        password = tq::DecodeScrambledPassword(stored, ScrambleKey());
    }
    Wipe(stored);
    return password.empty() ? 0 : 1;
}

int StoreSavedPassword(const std::string& password, LPCSTR key) {
    if (key == nullptr) {
        return 0;
    }
    std::string sealed = tq::SealPassword(password);
    // SealPassword returns an empty string both for an empty password and for a failure; only the
    // second is an error. The old entry is then deleted, so a later load can't return a password
    // the user has since replaced.
    if (sealed.empty() && !password.empty()) {
        tq::DeleteSavedPassword(key);
        return 0;
    }
    const std::string path = tq::CredentialsFilePath();
    // Private before it holds anything: a rewritten file keeps its mode, and a new one
    // would follow the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    // An empty password is written as an empty value, which LoadSavedPassword treats as none
    // stored.
    const BOOL written = WritePrivateProfileString(kCredentialsSection, key, sealed.c_str(), path.c_str());
    ::chmod(path.c_str(), 0600);
    return written ? 1 : 0;
}

namespace tq {

void DeleteSavedPassword(LPCSTR key) {
    const std::string path = CredentialsFilePath();
    if (::access(path.c_str(), F_OK) == 0) {
        // A null value removes the key itself instead of leaving it empty.
        WritePrivateProfileString(kCredentialsSection, key, nullptr, path.c_str());
    }
}

void MovePasswordsOutOfSettingsFile() {
    const ConnectionSettings& settings = CurrentConnection();
    const std::pair<LPCSTR, BOOL> keys[] = {{"Password", settings.savePassword},
                                            {"DictPassword", settings.saveDictPassword}};
    for (auto [key, saving] : keys) {
        std::vector<char> buffer(kMaxStoredChars + 1);
        if (!GetAppIniString(key, buffer.data(), static_cast<int>(buffer.size()), "")) {
            continue;
        }
        std::string stored = buffer.data();
        std::fill(buffer.begin(), buffer.end(), '\0');
        // A password already in the credentials file is the newer one.
        if (saving && ReadCredential(key).empty()) {
            std::string password;
            if (!UnsealPassword(stored, password)) {
                password = DecodeScrambledPassword(stored, ScrambleKey());
            }
            // A value that decodes to nothing counts as moved, since there is no password to lose,
            // and its entry is removed below. Only a failed store keeps the entry for a later try.
            const bool moved = password.empty() || StoreSavedPassword(password, key) != 0;
            Wipe(password);
            if (!moved) {
                Wipe(stored);
                continue;  // kept where it is rather than lost
            }
        }
        Wipe(stored);
        // Reached when the password was moved, when the credentials file already had one, and when
        // the save option is off; in the last case the password is simply forgotten.
        WriteAppIniString(key, nullptr);
    }
}

std::string CredentialsFilePath() {
    return SettingsDir() + "/" + kCredentialsFile;
}

std::string SealPassword(const std::string& password) {
    if (password.empty()) {
        return {};
    }
    Key key{};
    std::array<unsigned char, kNonceBytes> nonce{};
    // A new nonce for each sealing: GCM must not use one twice with the same key. The same
    // password therefore gives a different text each time.
    if (!UserKey(key, true) || RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) {
        return {};
    }
    // GCM adds no padding, so the encrypted part is as long as the password: 8 bytes give 12 + 8 +
    // 16 = 36, or 72 hex digits.
    std::vector<unsigned char> out(kNonceBytes + password.size() + kTagBytes);
    std::memcpy(out.data(), nonce.data(), kNonceBytes);
    Cipher ctx(EVP_CIPHER_CTX_new());
    int length = 0, final = 0;
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
        EVP_EncryptUpdate(ctx.get(), out.data() + kNonceBytes, &length,
                          reinterpret_cast<const unsigned char*>(password.data()),
                          static_cast<int>(password.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceBytes + length, &final) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes,
                            out.data() + kNonceBytes + password.size()) == 1;
    key.fill(0);
    return ok ? Hex(out.data(), out.size()) : std::string();
}

bool UnsealPassword(const std::string& sealed, std::string& password) {
    std::vector<unsigned char> bytes;
    // At least one encrypted byte must remain between nonce and tag, so 28 bytes or fewer are
    // refused. Most other text already fails as hex.
    if (!FromHex(sealed, bytes) || bytes.size() <= kNonceBytes + kTagBytes) {
        return false;
    }
    Key key{};
    // Reading never makes a key: a new one could not open an existing value.
    if (!UserKey(key, false)) {
        return false;
    }
    const std::size_t size = bytes.size() - kNonceBytes - kTagBytes;
    std::string plain(size, '\0');
    Cipher ctx(EVP_CIPHER_CTX_new());
    int length = 0, final = 0;
    // The tag has to be set before the final call, which compares it. A different key or a changed
    // byte makes that call fail.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), bytes.data()) == 1 &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &length,
                          bytes.data() + kNonceBytes, static_cast<int>(size)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, bytes.data() + kNonceBytes + size) ==
            1 &&
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + length, &final) == 1;
    key.fill(0);
    // Decryption has already written to plain before the tag is compared, so a failed result is
    // wiped and the caller's password stays unchanged.
    if (!ok) {
        Wipe(plain);
        return false;
    }
    password = std::move(plain);
    return true;
}

std::string DecodeScrambledPassword(const std::string& hex, const std::string& scrambleKey) {
    std::vector<unsigned char> bytes;
    // At most 60 digits, that is 30 characters.
    if (hex.empty() || hex.size() > 60 || scrambleKey.empty() || !FromHex(hex, bytes)) {
        return {};
    }
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The key repeats over the bytes: with six characters, byte 6 uses character 0 again. A
        // byte 0x23 under 'a' (0x61) gives 0x42, 'B'.
        out.push_back(
            static_cast<char>(bytes[i] ^ static_cast<unsigned char>(scrambleKey[i % scrambleKey.size()])));
    }
    return out;
}

}  // namespace tq
