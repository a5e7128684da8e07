#pragma once
// An effect sink that carries nothing out, so that a benchmark measures the
// engine alone. A disarm is ignored: the slot stays armed, so every iteration
// fires again.
#include <benchmark/benchmark.h>

#include <string>

#include "engine.h"

namespace planora::bench {

class NullSink : public EffectSink {
 public:
  void Launch(const std::string& file, const std::string& parameters) override {
    benchmark::DoNotOptimize(file.data());
    benchmark::DoNotOptimize(parameters.data());
  }
  void Save() override {}
  void Disarm(int) override {}
};

}  // namespace planora::bench
