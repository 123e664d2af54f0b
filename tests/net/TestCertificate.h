#pragma once
// A self-signed certificate for "localhost" and 127.0.0.1, written as PEM files.
#include <string>

namespace QelTest {

struct CertificateFiles {
    std::string certificate;
    std::string privateKey;
};

// Writes cert.pem and key.pem into pFolder; false when OpenSSL refuses a step.
bool WriteSelfSignedCertificate(const std::string& pFolder, CertificateFiles* pFiles);

}  // namespace QelTest
