/*
 * Computes SHA-256 over several byte strings fed one after another through OpenSSL's EVP
 * interface. It renders the 32-byte digest as 64 lower-case hex digits, and any OpenSSL failure
 * throws std::runtime_error.
 */
#include "weightlog/sha256.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace wb {

namespace {

[[noreturn]] void unavailable() { throw std::runtime_error("SHA-256 is not available"); }

// Fetched once: a fetch per digest would cost more than the digest of a log line.
const EVP_MD* sha256() {
  // The static is initialized once, so a failed fetch stays null and every later call throws.
  static const EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (!md) unavailable();
  return md;
}

}  // namespace

std::string sha256Hex(std::initializer_list<std::string_view> parts) {
  // Each thread keeps one context and reuses it across calls, and EVP_DigestInit_ex2 resets it
  // each time.
  thread_local std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!ctx || EVP_DigestInit_ex2(ctx.get(), sha256(), nullptr) != 1) unavailable();
  for (std::string_view p : parts)
    if (EVP_DigestUpdate(ctx.get(), p.data(), p.size()) != 1) unavailable();
  if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1 || size != 32) unavailable();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(64, '0');
  for (unsigned i = 0; i < 32; ++i) {
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 15];
  }
  return out;
}

}  // namespace wb
