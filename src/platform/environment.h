// environment: the process environment as the program uses it (TERM, QUAV,
// PATH, SHELL for the shell command, PROMPT set around it).
//
// All access goes through one installable Environment so tests can run with
// a private set of variables. Foreground only.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace quav {

class Environment {
 public:
  virtual ~Environment() = default;
  // nullopt when the variable is not set (an empty value is a value).
  virtual std::optional<std::string> Get(const std::string& name) = 0;
  virtual int Set(const std::string& name, const std::string& value) = 0;  // 1 / 0
  virtual int Clear(const std::string& name) = 0;                          // 1 / 0
};

Environment& ProcessEnvironment();
// nullptr goes back to ProcessEnvironment().
void InstallEnvironment(Environment* env);

std::optional<std::string> EnvGet(const std::string& name);
int EnvSet(const std::string& name, const std::string& value);
int EnvClear(const std::string& name);
// DOS SET style: "NAME=value" sets, "NAME=" removes. 0 without a '=' or name.
int EnvPut(const std::string& assignment);

// Test environment: starts empty (or with the given variables).
class FakeEnvironment : public Environment {
 public:
  FakeEnvironment() = default;
  explicit FakeEnvironment(std::map<std::string, std::string> vars) : vars_(std::move(vars)) {}
  std::optional<std::string> Get(const std::string& name) override;
  int Set(const std::string& name, const std::string& value) override;
  int Clear(const std::string& name) override;

 private:
  std::map<std::string, std::string> vars_;
};

}  // namespace quav
