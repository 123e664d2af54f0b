#pragma once
// A self-signed certificate, by default for "localhost" and 127.0.0.1, written as PEM files.
#include <string>

namespace QelTest {

struct CertificateFiles {
    std::string certificate;
    std::string privateKey;
};

// Writes cert.pem and key.pem into pFolder; false when OpenSSL refuses a step. pCommonName and
// pAltNames (in OpenSSL's "DNS:name,IP:address" form) name the hosts it is made out for.
bool WriteSelfSignedCertificate(const std::string& pFolder, CertificateFiles* pFiles,
                                const std::string& pCommonName = "localhost",
                                const std::string& pAltNames = "DNS:localhost,IP:127.0.0.1");

}  // namespace QelTest
