/*
 * Wraps each test server in a googletest global environment: SetUp starts the server and fails the
 * run with the server's own error message, and TearDown stops it.
 */
#include "quorvane/testing/server_environments.h"

#include <chrono>

#include <utility>

namespace quorvane::testing {

NginxEnvironment::NginxEnvironment(NginxConfig config)
    : makeConfig_([config = std::move(config)](NginxServer&) { return config; }) {}

NginxEnvironment::NginxEnvironment(std::function<NginxConfig(NginxServer&)> makeConfig)
    : makeConfig_(std::move(makeConfig)) {}

void NginxEnvironment::SetUp() {
  std::string error;
  // Without a builder, nginx starts with a default NginxConfig.
  NginxConfig config = makeConfig_ ? makeConfig_(server_) : NginxConfig{};
  if (!server_.Start(config, &error)) GTEST_FAIL() << error;
}

void NginxEnvironment::TearDown() { server_.Stop(); }

TinyProxyEnvironment::TinyProxyEnvironment(std::string basicUser, std::string basicPassword)
    : basicUser_(std::move(basicUser)), basicPassword_(std::move(basicPassword)) {}

void TinyProxyEnvironment::SetUp() {
  std::string error;
  if (!proxy_.Start(&error, basicUser_, basicPassword_)) GTEST_FAIL() << error;
}

void TinyProxyEnvironment::TearDown() { proxy_.Stop(); }

void RawServerEnvironment::SetUp() {
  std::string error;
  if (!server_.Start(&error)) GTEST_FAIL() << error;
}

void RawServerEnvironment::TearDown() { server_.Stop(); }

void FaultServerEnvironment::SetUp() {
  std::string error;
  if (!server_.Start(&error)) GTEST_FAIL() << error;
  // The 30 s stall limit is applied after a successful Start; if the start fails, it is never set.
  server_.SetStallLimit(std::chrono::seconds(30));
}

void FaultServerEnvironment::TearDown() { server_.Stop(); }

}  // namespace quorvane::testing
