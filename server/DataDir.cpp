/*
 * Prepares the data folder: makes the path, narrows its permissions, and creates the client
 * credentials and the TLS certificates when they are missing or no longer fit. Functions that take
 * pError return false on failure and fill it when it is not null. Files are written through
 * WriteNewFile, which builds a .tmp beside the target and renames it. EnsureFolder has to come
 * first, as the others write or walk inside that folder.
 */
#include "server/DataDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "server/Util.h"

namespace QelServer {

namespace {

bool FileExists(const std::string& pPath) {
    struct stat st {};
    return ::stat(pPath.c_str(), &st) == 0;
}

// Writes a file that does not exist yet with the given mode (never widening an existing one).
bool WriteNewFile(const std::string& pPath, const std::string& pData, mode_t pMode, std::string* pError) {
    // The .tmp is in the same folder, so the rename stays on one file system and swaps the target
    // in one step; until then an existing target is untouched.
    std::string tmp = pPath + ".tmp";
    ::unlink(tmp.c_str());
    // O_EXCL refuses anything that came back at this name after the unlink, a link included. The
    // umask may cut the mode given here, hence the fchmod after it.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, pMode);
    if (fd < 0) {
        if (pError) *pError = "cannot create " + tmp + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, pMode);
    size_t done = 0;
    while (done < pData.size()) {
        ssize_t n = ::write(fd, pData.data() + done, pData.size() - done);
        if (n <= 0) {
            ::close(fd);
            if (pError) *pError = "cannot write " + tmp;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    if (::rename(tmp.c_str(), pPath.c_str()) != 0) {
        if (pError) *pError = "cannot rename " + tmp;
        return false;
    }
    return true;
}

std::string OpenSslError() {
    unsigned long e = ERR_get_error();
    char buffer[256];
    ERR_error_string_n(e, buffer, sizeof buffer);
    return buffer;
}

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

PKey NewKey() {
    return PKey(EVP_EC_gen("P-256"), &EVP_PKEY_free);
}

// The context gives OpenSSL what it derives values from: "hash" needs the public key already set
// in pCert, and "keyid:always" the subject key identifier already set in pIssuer. For a
// self-signed certificate both are the same object.
bool AddExt(X509* pCert, X509* pIssuer, int pNid, const char* pValue) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, pIssuer, pCert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, pNid, pValue);
    if (!ext) return false;
    bool ok = X509_add_ext(pCert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Returns the certificate unsigned: the signature covers the extensions, so the caller adds those
// first and signs last. Without pIssuer the certificate names itself as issuer, as a root does.
Cert NewCert(EVP_PKEY* pKey, const char* pCommonName, X509* pIssuer, EVP_PKEY* pIssuerKey, long pDays) {
    Cert cert(X509_new(), &X509_free);
    if (!cert) return cert;
    // The field counts from zero: 2 means X.509 version 3, which extensions need.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // A clear top bit keeps the serial positive within its 16 bytes, without an extra leading zero
    // byte in the encoding.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), pDays * 86400L);
    X509_set_pubkey(cert.get(), pKey);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("QEL World local service"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(pCommonName),
                               -1, -1, 0);
    X509_set_issuer_name(cert.get(), pIssuer ? X509_get_subject_name(pIssuer) : name);
    (void)pIssuerKey;
    return cert;
}

std::string Pem(X509* pCert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, pCert);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<size_t>(n));
    BIO_free(bio);
    return out;
}

// No cipher is given, so the key comes out unencrypted and the file mode has to protect it. The
// BIO's copy is wiped before it is freed.
std::string Pem(EVP_PKEY* pKey) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, pKey, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<size_t>(n));
    OPENSSL_cleanse(data, static_cast<size_t>(n));
    BIO_free(bio);
    return out;
}

bool IsIpAddress(const std::string& pHost) {
    return !pHost.empty() && (pHost.find(':') != std::string::npos ||
                              pHost.find_first_not_of("0123456789.") == std::string::npos);
}

}  // namespace

bool EnsureFolder(const std::string& pPath, std::string* pError) {
    if (pPath.empty()) {
        if (pError) *pError = "no data folder";
        return false;
    }
    std::string partial;
    // Each slash and the end of the path close a prefix: "/a/b" tries "/a", then "/a/b". The empty
    // prefix before a leading slash is skipped, and folders already there keep their mode.
    for (size_t i = 0; i <= pPath.size(); ++i) {
        if (i == pPath.size() || pPath[i] == '/') {
            if (!partial.empty() && !FileExists(partial)) {
                if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
                    if (pError) *pError = "cannot create " + partial + ": " + std::strerror(errno);
                    return false;
                }
            }
        }
        if (i < pPath.size()) partial.push_back(pPath[i]);
    }
    return true;
}

namespace {

// A file gone since it was listed needs no restricting, so ENOENT counts as success.
bool DataDirChmod(const std::string& pPath, mode_t pMode, std::string* pError) {
    if (::chmod(pPath.c_str(), pMode) == 0 || errno == ENOENT) return true;
    if (pError) *pError = "cannot restrict " + pPath + ": " + std::strerror(errno);
    return false;
}

// The folder pPath and everything below it: folders 0700, files 0600 but the public
// certificates at the top.
bool DataDirRestrict(const std::string& pPath, bool pTop, std::string* pError) {
    if (!DataDirChmod(pPath, 0700, pError)) return false;
    DIR* dir = ::opendir(pPath.c_str());
    if (!dir) {
        if (pError) *pError = "cannot read " + pPath + ": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string path = pPath + "/" + name;
        struct stat st {};
        // lstat does not follow links, so a link is neither folder nor regular file here, and what
        // it points to is left as it is.
        if (::lstat(path.c_str(), &st) != 0) continue;  // gone meanwhile
        if (S_ISDIR(st.st_mode)) {
            ok = DataDirRestrict(path, false, pError);
        } else if (S_ISREG(st.st_mode)) {
            bool isPublic = pTop && (name == "ca.pem" || name == "cert.pem");
            // Only modes with group or other bits change: 0644 & 077 is 044, so the file becomes
            // 0600, while 0600 and 0400 stay.
            if (!isPublic && (st.st_mode & 077) != 0) ok = DataDirChmod(path, 0600, pError);
        }
        if (!ok) break;
    }
    ::closedir(dir);
    return ok;
}

}  // namespace

bool SecureFolder(const DataDir& pDir, std::string* pError) {
    return DataDirRestrict(pDir.Path, true, pError);
}

bool EnsureClientCredentials(const DataDir& pDir, ClientCredentials& pOut, std::string* pError) {
    std::string path = pDir.ClientFile();
    if (!FileExists(path)) {
        nlohmann::json j = {{"client_id", RandomLetters(8)}, {"client_secret", RandomHex(16)}};
        if (!WriteNewFile(path, j.dump(2) + "\n", 0600, pError)) return false;
    }
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // With exceptions off, broken text gives a discarded value, which is not an object. The file
    // is then reported and not replaced, and pOut stays as it was.
    auto j = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (!j.is_object() || !j.contains("client_id") || !j.contains("client_secret") ||
        !j["client_id"].is_string() || !j["client_secret"].is_string()) {
        if (pError) *pError = path + " is not a credentials file";
        return false;
    }
    pOut.ClientId = j["client_id"].get<std::string>();
    pOut.ClientSecret = j["client_secret"].get<std::string>();
    return true;
}

bool SaveClientCredentials(const DataDir& pDir, const ClientCredentials& pCredentials, std::string* pError) {
    nlohmann::json j = {{"client_id", pCredentials.ClientId}, {"client_secret", pCredentials.ClientSecret}};
    return WriteNewFile(pDir.ClientFile(), j.dump(2) + "\n", 0600, pError);
}

namespace {

// Clients (browsers, phones) refuse leaf certificates valid longer than this; a new one is
// issued for a day less, as it starts an hour back (clocks a little behind).
constexpr long DATA_DIR_LEAF_DAYS = 397;
// A leaf with less left than this is made again at start.
constexpr long DATA_DIR_RENEW_DAYS = 30;

// Null when the file cannot be opened or parsed. Only the first certificate is read, which in
// cert.pem is the leaf, ahead of the CA.
Cert DataDirReadCert(const std::string& pPath) {
    Cert out(nullptr, &X509_free);
    FILE* f = std::fopen(pPath.c_str(), "r");
    if (!f) return out;
    out.reset(PEM_read_X509(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return out;
}

PKey DataDirReadKey(const std::string& pPath) {
    PKey out(nullptr, &EVP_PKEY_free);
    FILE* f = std::fopen(pPath.c_str(), "r");
    if (!f) return out;
    out.reset(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return out;
}

// A leaf is kept while it has enough time left and was not issued for longer than allowed.
bool DataDirLeafCurrent(X509* pLeaf) {
    int days = 0, seconds = 0;
    // A null start means now; a leaf that has run out gives negative days and fails the next
    // check.
    if (ASN1_TIME_diff(&days, &seconds, nullptr, X509_get0_notAfter(pLeaf)) != 1) return false;
    if (days < DATA_DIR_RENEW_DAYS) return false;
    if (ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(pLeaf), X509_get0_notAfter(pLeaf)) != 1) return false;
    // A leaf issued below spans 396 days and 3600 seconds and passes; 397 days exactly passes too,
    // but not one second more.
    return days < DATA_DIR_LEAF_DAYS || (days == DATA_DIR_LEAF_DAYS && seconds <= 0);
}

}  // namespace

bool EnsureCertificates(const DataDir& pDir, const std::string& pHost, std::string* pError) {
    bool haveAll = FileExists(pDir.CertFile()) && FileExists(pDir.KeyFile()) && FileExists(pDir.CaFile());
    if (haveAll) {
        Cert leaf = DataDirReadCert(pDir.CertFile());
        if (leaf && DataDirLeafCurrent(leaf.get())) return true;
    }
    // The local CA stays as long as its key is here, so that what trusts ca.pem keeps trusting.
    Cert ca = DataDirReadCert(pDir.CaFile());
    PKey caKey = ca ? DataDirReadKey(pDir.CaKeyFile()) : PKey(nullptr, &EVP_PKEY_free);
    // A key that does not belong to ca.pem would sign leaves that do not verify against it, so it
    // is treated like a missing one.
    bool newCa = !ca || !caKey || X509_check_private_key(ca.get(), caKey.get()) != 1;
    if (newCa) {
        caKey = NewKey();
        ca = caKey ? NewCert(caKey.get(), "QEL World Local CA", nullptr, nullptr, 3650) : Cert(nullptr, &X509_free);
    }
    auto key = NewKey();
    if (!caKey || !key) {
        if (pError) *pError = "key generation failed: " + OpenSslError();
        return false;
    }
    // An old CA is already signed and is left alone. pathlen:0 lets the CA sign leaves but no
    // further CAs. Its key identifier is needed for the leaf's authority identifier.
    bool ok = ca && (!newCa || (AddExt(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") &&
                                AddExt(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") &&
                                AddExt(ca.get(), ca.get(), NID_subject_key_identifier, "hash") &&
                                X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0));
    auto cert = ok ? NewCert(key.get(), "localhost", ca.get(), caKey.get(), DATA_DIR_LEAF_DAYS - 1)
                   : Cert(nullptr, &X509_free);
    std::string san = "DNS:localhost,IP:127.0.0.1,IP:::1";
    if (!pHost.empty() && pHost != "localhost" && pHost != "127.0.0.1" && pHost != "::1" &&
        pHost != "0.0.0.0")
        san += (IsIpAddress(pHost) ? ",IP:" : ",DNS:") + pHost;
    ok = ok && cert && AddExt(cert.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") &&
         AddExt(cert.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
         AddExt(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth") &&
         AddExt(cert.get(), ca.get(), NID_subject_key_identifier, "hash") &&
         AddExt(cert.get(), ca.get(), NID_authority_key_identifier, "keyid:always") &&
         AddExt(cert.get(), ca.get(), NID_subject_alt_name, san.c_str()) &&
         X509_sign(cert.get(), caKey.get(), EVP_sha256()) > 0;
    // Up to here no file was touched, so a failure leaves the old set in place.
    if (!ok) {
        if (pError) *pError = "certificate creation failed: " + OpenSslError();
        return false;
    }
    ::unlink(pDir.CertFile().c_str());
    ::unlink(pDir.KeyFile().c_str());
    if (newCa) {
        ::unlink(pDir.CaFile().c_str());
        ::unlink(pDir.CaKeyFile().c_str());
        if (!WriteNewFile(pDir.CaKeyFile(), Pem(caKey.get()), 0600, pError) ||
            !WriteNewFile(pDir.CaFile(), Pem(ca.get()), 0644, pError))
            return false;
    }
    // cert.pem goes last: if a write before it fails, it is missing and the next call issues
    // again. The leaf stands before the CA in it, the order in which TLS sends a chain.
    return WriteNewFile(pDir.KeyFile(), Pem(key.get()), 0600, pError) &&
           WriteNewFile(pDir.CertFile(), Pem(cert.get()) + Pem(ca.get()), 0644, pError);
}

}  // namespace QelServer
