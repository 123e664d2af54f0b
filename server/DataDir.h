#pragma once
// The data folder: created on first start with the certificates, the client credentials and
// the database.
#include <string>

namespace QelServer {

struct ClientCredentials {
    std::string ClientId;      // 8 lowercase letters
    std::string ClientSecret;  // 32 lowercase hex digits
};

struct DataDir {
    std::string Path;
    std::string CaFile() const { return Path + "/ca.pem"; }
    std::string CertFile() const { return Path + "/cert.pem"; }
    std::string KeyFile() const { return Path + "/key.pem"; }
    std::string CaKeyFile() const { return Path + "/ca-key.pem"; }
    std::string ClientFile() const { return Path + "/client.json"; }
    std::string DatabaseFile() const { return Path + "/qelworld.db"; }
    std::string SettingsFile() const { return Path + "/settings.json"; }
};

// Creates the folder (mode 0700) when missing. False with pError on failure.
bool EnsureFolder(const std::string& pPath, std::string* pError);
// Keeps the folder to its owner whatever it was before: the folder and its subfolders mode 0700,
// every file in them 0600 except the public certificates (ca.pem, cert.pem). Run at start and
// again once the database is open, so that its -wal and -shm companions are covered (SQLite gives
// them the database's mode when it makes them again). False with pError on failure.
bool SecureFolder(const DataDir& pDir, std::string* pError);
// Reads DIR/client.json, creating it (mode 0600) with fresh credentials when missing.
bool EnsureClientCredentials(const DataDir& pDir, ClientCredentials& pOut, std::string* pError);
// Replaces DIR/client.json (mode 0600) with pCredentials.
bool SaveClientCredentials(const DataDir& pDir, const ClientCredentials& pCredentials, std::string* pError);
// Creates a local CA (DIR/ca.pem, valid ten years, its key DIR/ca-key.pem mode 0600) and a server
// certificate signed by it (DIR/cert.pem with the chain, DIR/key.pem mode 0600) for localhost,
// 127.0.0.1, ::1 and pHost, valid 397 days. An existing server certificate is made again when it
// has less than 30 days left or was issued for longer; the CA stays unless its key is missing.
bool EnsureCertificates(const DataDir& pDir, const std::string& pHost, std::string* pError);

}  // namespace QelServer
