// The DES encoder against libcrypto's DES-ECB and the published vectors.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "runtime/tools/des.h"

namespace {

// Turns exactly eight bytes into 16 lower-case hex digits, high nibble first; for example, the
// byte 0x3F gives "3f".
std::string hex(const unsigned char* bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 8; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Reference result for one 8-byte block, from libcrypto's DES in ECB mode. DES_set_key_unchecked
// takes the key as given, without parity or weak-key checks, so random and weak keys are accepted
// just as dEncrypt accepts them.
void openssl_des_block(const unsigned char* block, const unsigned char* key, unsigned char* out) {
  DES_cblock key_block;
  std::memcpy(key_block, key, 8);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&key_block, &schedule);
  DES_cblock in;
  DES_cblock result;
  std::memcpy(in, block, 8);
  DES_ecb_encrypt(&in, &result, &schedule, DES_ENCRYPT);
  std::memcpy(out, result, 8);
}

// Each row's plain block, encrypted under that row's key, must give the row's cipher text when
// written by hex().
TEST(DesTest, PublishedVectors) {
  struct Row {
    unsigned char key[8], plain[8];
    const char* cipher;
  };
  const Row rows[] = {
      {{0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1},
       {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
       "85e813540f0ab405"},
      // The weak all-ones key and the classic "Now is t" vector.
      {{0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},
       {0x95, 0xF8, 0xA5, 0xE5, 0xDD, 0x31, 0xD9, 0x00},
       "8000000000000000"},
      {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
       {'N', 'o', 'w', ' ', 'i', 's', ' ', 't'},
       "3fa40e8a984d4815"},
  };
  // EXPECT rather than ASSERT, so one wrong row still lets the other rows be checked.
  for (const Row& row : rows) {
    unsigned char out[8];
    vek::dEncrypt(row.plain, row.key, out);
    EXPECT_EQ(hex(out), row.cipher);
  }
}

TEST(DesTest, MatchesLibcryptoOnRandomBlocksAndKeys) {
  // A fixed seed makes every run draw the same 2000 cases, so the case number in a failure message
  // can be reproduced.
  std::mt19937 gen(20261211);
  for (int n = 0; n < 2000; ++n) {
    unsigned char key[8], block[8], ours[8], theirs[8];
    for (int i = 0; i < 8; ++i) {
      key[i] = static_cast<unsigned char>(gen());
      block[i] = static_cast<unsigned char>(gen());
    }
    vek::dEncrypt(block, key, ours);
    openssl_des_block(block, key, theirs);
    // ASSERT stops at the first mismatch, so only one case is reported rather than up to 2000.
    ASSERT_EQ(hex(ours), hex(theirs)) << "case " << n;
    // In place gives the same.
    vek::dEncrypt(block, key, block);
    // The output and input here are the same buffer, so dEncrypt has to read the whole block
    // before it writes any of the result.
    ASSERT_EQ(hex(block), hex(theirs));
  }
}

// vekEncrypt takes no key, yet its expected output is built with this key. Each text is padded
// with spaces to a multiple of 8 bytes and encrypted block by block, one 16-digit hex group per
// block.
TEST(DesTest, EncryptTextBlocksPaddingAndLength) {
  const unsigned char key[8] = {'q', 'u', 'i', 'b', 't', 'o', 'l', 'k'};
  char out[64];
  vek::vekEncrypt("", out);
  EXPECT_STREQ(out, "");
  vek::vekEncrypt("abc", out);
  EXPECT_STREQ(out, "dec149653fbf0ba5");
  const std::string texts[] = {"abc", "12345678", "123456789", "a text of 19 chars."};
  for (const std::string& text : texts) {
    // Pad length is (8 - size % 8) % 8. "a text of 19 chars." has 19 % 8 = 3, so it gets 5 spaces
    // and becomes 24 bytes. "12345678" gets (8 - 0) % 8 = 0 spaces.
    std::string padded = text + std::string((8 - text.size() % 8) % 8, ' ');
    std::string expected;
    for (std::size_t at = 0; at < padded.size(); at += 8) {
      unsigned char block[8];
      openssl_des_block(reinterpret_cast<const unsigned char*>(padded.data() + at), key, block);
      expected += hex(block);
    }
    vek::vekEncrypt(text.c_str(), out);
    EXPECT_EQ(out, expected) << text;
    // 16 characters per started block: 19 characters give (19 + 7) / 8 = 3 blocks, which is 48
    // characters. With the terminating NUL, the largest case still fits in out[64].
    EXPECT_EQ(std::strlen(out), 16 * ((text.size() + 7) / 8));
  }
}

}  // namespace

// The sources compiled after this one in its batch see none of its macros.
#undef OPENSSL_SUPPRESS_DEPRECATED
