// Console reporter for benchmarks that come in pairs named "<work>/<a>" and
// "<work>/<b>": the usual table (no colour codes, so logs stay readable),
// then one line per work with the real-time ratio time(a) / time(b).
// Header only, included by the bench programs that compare two ways of
// doing the same work.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quav {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // title heads the ratio column; a and b are the suffixes compared.
  RatioReporter(std::string a, std::string b, std::string title)
      : ConsoleReporter(OO_Tabular), a_(std::move(a)), b_(std::move(b)), title_(std::move(title)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const std::string name = r.benchmark_name();
      const size_t slash = name.rfind('/');
      if (slash == std::string::npos || r.run_type != Run::RT_Iteration) continue;
      times_[name.substr(0, slash)][name.substr(slash + 1)] = r.GetAdjustedRealTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-28s %10s\n", "work", title_.c_str());
    for (const auto& [work, t] : times_) {
      if (t.count(a_) && t.count(b_) && t.at(b_) > 0) {
        std::printf("%-28s %10.2f\n", work.c_str(), t.at(a_) / t.at(b_));
      }
    }
  }

 private:
  std::string a_, b_, title_;
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace quav
