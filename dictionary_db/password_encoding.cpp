/*
 * Turns typed passwords into the text kept for a user and checks typed passwords against that
 * text. Hashing and checking both start from NormalizedPassword, so spellings that normalise alike
 * are one password. A salted text carries its own cost and salt, so a check needs nothing else,
 * and a changed cost setting touches new hashes only. Text without the marker is compared through
 * the older encoding. The failure switches live in one static state that the salt and derivation
 * steps consult.
 */
#include "dictionary_db/password_encoding.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dictionary_db/db_services.h"
#include "foundation/ini_profile.h"
#include "foundation/string_utils.h"
#include "resources/schema_ids.h"

namespace tq {

// A character's position is its value, for six-bit groups as for the cost: cost 19 is written as
// T. Reordering the characters would make stored passwords unreadable.
const char kPasswordAlphabet[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

namespace {

constexpr int kSaltChars = 10;
constexpr int kHashChars = kStoredPasswordSize - 2 - kSaltChars;  // 18 characters, 108 bits
// Used on the one UI thread only; tests start over with tq::ResetPasswordEncodingState().
struct PasswordEncodingState {
    bool failRandom = false;
    bool failDerivation = false;
};

PasswordEncodingState& State() {
    static PasswordEncodingState state;
    return state;
}

// The setting is clamped, so 5 counts as 10 and 30 as 24; a hash made with it carries a cost that
// CheckUserPassword accepts.
int CostInForce() {
    int cost = GetAppIniInt(kPasswordCostKey, kDefaultPasswordCost);
    return std::clamp(cost, kMinPasswordCost, kMaxPasswordCost);
}

// strchr also finds the terminating zero, which would give index 64, so that character gets -1
// like those outside the alphabet.
int AlphabetIndex(char c) {
    const char* p = std::strchr(kPasswordAlphabet, c);
    return c != '\0' && p ? static_cast<int>(p - kPasswordAlphabet) : -1;
}

// Six bits per character, from the first byte's high bits on.
std::string ToAlphabet(const unsigned char* bytes, int chars) {
    std::string out;
    out.reserve(static_cast<std::size_t>(chars));
    for (int i = 0; i < chars; ++i) {
        // Bytes FF 00 give 63 and then 48 (110000), that is - and w; the caller supplies at least
        // chars * 6 bits.
        int bit = i * 6, value = 0;
        for (int b = 0; b < 6; ++b, ++bit) {
            value = (value << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1);
        }
        out.push_back(kPasswordAlphabet[value]);
    }
    return out;
}

// The salt goes in as its ten characters, not as the random bytes, so a check can pass them
// straight from the stored text. Cost 19 means 1 << 19 = 524288 iterations. Empty means failure,
// since a real result has 18 characters.
std::string Derive(const std::string& normalized, std::string_view salt, int cost) {
    unsigned char key[32];
    if (State().failDerivation ||
        PKCS5_PBKDF2_HMAC(normalized.data(), static_cast<int>(normalized.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          1 << cost, EVP_sha256(), sizeof key, key) != 1) {
        return {};
    }
    std::string hash = ToAlphabet(key, kHashChars);
    OPENSSL_cleanse(key, sizeof key);
    return hash;
}

std::string HashNormalized(const std::string& normalized, int cost) {
    unsigned char random[8];
    if (State().failRandom || RAND_bytes(random, sizeof random) != 1) {
        return {};
    }
    std::string salt = ToAlphabet(random, kSaltChars);
    std::string hash = Derive(normalized, salt, cost);
    if (hash.empty()) {
        return {};
    }
    return std::string(1, kPasswordMarker) + kPasswordAlphabet[cost] + salt + hash;
}

bool EqualConstantTime(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string NormalizedPassword(std::string_view typed) {
    std::string s(typed);
    NormalizeBlanks(s.data());
    UpperCaseFolded(s.data());
    s.resize(std::strlen(s.c_str()));
    return s;
}

bool PasswordIsEmpty(std::string_view typed) {
    std::string normalized = NormalizedPassword(typed);
    bool empty = normalized.empty();
    OPENSSL_cleanse(normalized.data(), normalized.size());
    return empty;
}

std::optional<std::string> HashUserPassword(std::string_view typed) {
    std::string normalized = NormalizedPassword(typed);
    if (normalized.empty()) {
        return std::string();
    }
    std::string stored = HashNormalized(normalized, CostInForce());
    OPENSSL_cleanse(normalized.data(), normalized.size());
    if (stored.empty()) {
        DbAppendToMessages(nullptr, DbLoadString(IDS_PASSWORD_NOT_ENCODED).value_or("Password not encoded"));
        return std::nullopt;
    }
    return stored;
}

PasswordCheck CheckUserPassword(std::string_view typed, std::string_view stored) {
    std::string normalized = NormalizedPassword(typed);
    PasswordCheck result = PasswordCheck::Wrong;
    if (stored.empty()) {
        result = normalized.empty() ? PasswordCheck::Right : PasswordCheck::Wrong;
    } else if (stored[0] == kPasswordMarker) {
        // The length is tested before the cost character is read. The locked text of
        // EncodeUserPassword has * there, which is not in the alphabet, and so ends as Unusable.
        int cost = stored.size() == kStoredPasswordSize ? AlphabetIndex(stored[1]) : -1;
        if (cost < kMinPasswordCost || cost > kMaxPasswordCost) {
            result = PasswordCheck::Unusable;
        } else if (!normalized.empty()) {
            std::string hash = Derive(normalized, stored.substr(2, kSaltChars), cost);
            if (!hash.empty() && EqualConstantTime(hash, stored.substr(2 + kSaltChars))) {
                result = PasswordCheck::Right;
            }
        }
    } else {
        // The older encoding works in place on zero-terminated text and keeps its length, so it
        // gets a copy, and the sizes still compare.
        std::vector<char> legacy(normalized.begin(), normalized.end());
        legacy.push_back('\0');
        EncodePasswordText(legacy.data());
        if (EqualConstantTime(std::string_view(legacy.data(), normalized.size()), stored)) {
            result = PasswordCheck::RightLegacy;
        }
        OPENSSL_cleanse(legacy.data(), legacy.size());
    }
    OPENSSL_cleanse(normalized.data(), normalized.size());
    return result;
}

void ResetPasswordEncodingState() {
    State() = {};
}

}  // namespace tq

namespace tq::test_hooks {

void FailPasswordRandom(bool fail) {
    State().failRandom = fail;
}

void FailPasswordDerivation(bool fail) {
    State().failDerivation = fail;
}

}  // namespace tq::test_hooks

int EncodeUserPassword(LPSTR text) {
    if (text == nullptr) {
        return 1;
    }
    std::optional<std::string> stored = tq::HashUserPassword(text);
    // HashUserPassword worked on a copy; without this wipe, typed characters beyond the 30 of the
    // result would stay in the buffer.
    OPENSSL_cleanse(text, std::strlen(text));
    // A caller that stores the text anyway locks the user out rather than removing the
    // password: a marker with no valid cost after it.
    std::string unusable(tq::kStoredPasswordSize, '*');
    unusable[0] = tq::kPasswordMarker;
    const std::string& result = stored ? *stored : unusable;
    std::memcpy(text, result.c_str(), result.size() + 1);
    return stored ? 1 : 0;
}

// Each byte is appended and the whole buffer then turned right by byte % (8 * bytes so far) bits;
// the low six bits of each byte finally pick a character. For "A", 65 % 8 = 1 turns 41 hex into
// A0, and 160 % 64 = 32 gives g. Passwords stored this way match only while these steps stay as
// they are.
int EncodePasswordText(LPSTR text) {
    if (text == nullptr) {
        return 1;
    }
    std::size_t n = std::strlen(text);
    std::vector<unsigned char> buffer;
    // With the room reserved the vector does not move while growing, so the wipe at the end
    // reaches all of it.
    buffer.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        buffer.push_back(byte);
        std::size_t k = byte % (8 * (i + 1));
        for (std::size_t step = 0; step < k; ++step) {
            // One bit to the right over the whole buffer, the last bit coming round to the front.
            unsigned char carry = buffer.back() & 1;
            for (std::size_t b = 0; b < buffer.size(); ++b) {
                unsigned char low = buffer[b] & 1;
                buffer[b] = static_cast<unsigned char>((buffer[b] >> 1) | (carry << 7));
                carry = low;
            }
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        text[i] = tq::kPasswordAlphabet[buffer[i] % 64];
    }
    OPENSSL_cleanse(buffer.data(), buffer.size());
    return 1;
}
