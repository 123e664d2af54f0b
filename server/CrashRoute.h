#pragma once
// The crash report sink: POST /crash takes the text report an app left after a crash and keeps
// it as one file in the data folder's crash-reports/, newest last by name.
#include <cstddef>
#include <string>

#include "server/ServiceImpl.h"

namespace QelServer {

constexpr size_t CRASH_REPORT_LIMIT = 48 * 1024;  // bytes; a larger report answers 413

std::string CrashReportFolder(const Service::Impl& pImpl);
void CrashReportSink(Service::Impl& pImpl, const HttpRequest& pReq, HttpResponse& pRes);

}  // namespace QelServer
