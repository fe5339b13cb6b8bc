/*
 * Sends the free functions' reads and writes through current_env, which is either the real process
 * environment or one installed in its place. The real one works on the C library's variables, the
 * fake one on a private map, and both refuse to change a name that fails ValidName.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace quav {
namespace {

bool ValidName(const std::string& name) {
  // An embedded NUL would cut the name short at c_str() and reach a different variable.
  return !name.empty() && name.find('=') == std::string::npos && name.find('\0') == std::string::npos;
}

class RealEnvironment final : public Environment {
 public:
  std::optional<std::string> Get(const std::string& name) override {
    const char* v = ValidName(name) ? std::getenv(name.c_str()) : nullptr;
    if (!v) return std::nullopt;
    // Copied at once, since a later setenv or unsetenv may invalidate getenv's pointer.
    return std::string(v);
  }
  int Set(const std::string& name, const std::string& value) override {
    return ValidName(name) && setenv(name.c_str(), value.c_str(), 1) == 0 ? 1 : 0;
  }
  int Clear(const std::string& name) override {
    return ValidName(name) && unsetenv(name.c_str()) == 0 ? 1 : 0;
  }
};

RealEnvironment real_env;
// Not owned: an installed environment must outlive its use here.
Environment* current_env = &real_env;

}  // namespace

Environment& ProcessEnvironment() { return real_env; }
void InstallEnvironment(Environment* env) { current_env = env ? env : &real_env; }

std::optional<std::string> EnvGet(const std::string& name) { return current_env->Get(name); }
int EnvSet(const std::string& name, const std::string& value) { return current_env->Set(name, value); }
int EnvClear(const std::string& name) { return current_env->Clear(name); }

int EnvPut(const std::string& assignment) {
  const size_t eq = assignment.find('=');
  if (eq == std::string::npos || eq == 0) return 0;
  // The first '=' divides, so "A=b=c" sets A to "b=c".
  const std::string name = assignment.substr(0, eq);
  const std::string value = assignment.substr(eq + 1);
  return value.empty() ? EnvClear(name) : EnvSet(name, value);
}

std::optional<std::string> FakeEnvironment::Get(const std::string& name) {
  const auto it = vars_.find(name);
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}

int FakeEnvironment::Set(const std::string& name, const std::string& value) {
  if (!ValidName(name)) return 0;
  vars_[name] = value;
  return 1;
}

int FakeEnvironment::Clear(const std::string& name) {
  if (!ValidName(name)) return 0;
  // Clearing a name that is not set still succeeds, as unsetenv does.
  vars_.erase(name);
  return 1;
}

}  // namespace quav
