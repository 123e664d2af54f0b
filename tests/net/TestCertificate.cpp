#include "tests/net/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace QelTest {
namespace {

struct FileCloser {
    void operator()(FILE* pFile) const { std::fclose(pFile); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool AddExtension(X509* pCert, int pNid, const char* pValue) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, pCert, pCert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, pNid, pValue);
    if (!extension) return false;
    bool added = X509_add_ext(pCert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

}  // namespace

bool WriteSelfSignedCertificate(const std::string& pFolder, CertificateFiles* pFiles,
                                const std::string& pCommonName, const std::string& pAltNames) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    if (!key || !cert) return false;

    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24L * 3600L);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(pCommonName.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(cert.get(), NID_subject_alt_name, pAltNames.c_str()))
        return false;
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) return false;

    CertificateFiles files{pFolder + "/cert.pem", pFolder + "/key.pem"};
    File certFile(std::fopen(files.certificate.c_str(), "wb"));
    File keyFile(std::fopen(files.privateKey.c_str(), "wb"));
    if (!certFile || !keyFile) return false;
    if (PEM_write_X509(certFile.get(), cert.get()) != 1) return false;
    if (PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return false;
    *pFiles = files;
    return true;
}

}  // namespace QelTest
