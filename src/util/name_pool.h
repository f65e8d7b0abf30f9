#pragma once
// Random display names: given names, one-word handles and two-word nicknames, sometimes with a
// number from 0 to 99 appended. Draws come from the shared engine generator.
#include <string>
#include <vector>

namespace Varnox {

class NamePool {
 public:
  NamePool() = delete;

  // One random name: the first of GetRandomItems(1).
  [[nodiscard]] static std::string GetName();

  // count names (at most the pool's size; none for count <= 0) without taking any pool entry
  // twice, in drawing order. A name of at most 11 characters gets a number 0-99 appended with
  // probability 0.4; longer names never do. Texts listed twice in the pool can come back twice.
  [[nodiscard]] static std::vector<std::string> GetRandomItems(int count);

  // As above, with every name longer than limit characters cut to its first limit characters
  // (after the number was appended). A negative limit is a caller error: it logs one error and
  // the names come back uncut.
  [[nodiscard]] static std::vector<std::string> GetRandomItems(int count, int limit);

  // The pool in its fixed order (ASCII texts, so bytes are characters).
  [[nodiscard]] static const std::vector<std::string>& Entries();

 private:
  static std::vector<std::string> InitNamePool();
};

}  // namespace Varnox
