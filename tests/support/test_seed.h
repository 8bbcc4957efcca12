// Seeds for tests that pick at random. Each test prints the seed it used, and RANDOM_SEED set
// to that number repeats the run: a fixed seed may be varied, a fresh one found again.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

namespace tavlo::test {

inline std::optional<std::uint32_t> GivenSeed() {
  const char* given = std::getenv("RANDOM_SEED");
  if (!given || !*given) return std::nullopt;
  return static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10));
}

inline const char* CurrentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? info->name() : "test";
}

// RANDOM_SEED when set, else `fallback`; printed with the test's name.
inline std::uint32_t Seed(std::uint32_t fallback) {
  const std::uint32_t seed = GivenSeed().value_or(fallback);
  std::fprintf(stderr, "%s: seed %u (RANDOM_SEED=%u repeats it)\n", CurrentTestName(), seed, seed);
  return seed;
}

// RANDOM_SEED when set, else a new seed each run.
inline std::uint32_t FreshSeed() {
  return Seed(std::random_device{}());
}

// For a test that runs through the seeds first to last: RANDOM_SEED alone when set. A failure
// names its seed in the test's trace.
inline std::vector<std::uint32_t> Seeds(std::uint32_t first, std::uint32_t last) {
  if (const std::optional<std::uint32_t> given = GivenSeed()) return {Seed(*given)};
  std::fprintf(stderr, "%s: seeds %u to %u (RANDOM_SEED=N runs seed N alone)\n", CurrentTestName(),
               first, last);
  std::vector<std::uint32_t> seeds;
  for (std::uint32_t seed = first; seed <= last; ++seed) seeds.push_back(seed);
  return seeds;
}

}  // namespace tavlo::test
