/*
 * Draws random display names from a fixed list held in memory. The pool is built once and shared,
 * and a draw works on its own copy, so taking names out during one call leaves the pool whole for
 * the next. GetName and the cutting overload both go through the one-argument GetRandomItems,
 * which holds the drawing and numbering rules. Nothing is remembered between calls, so two calls
 * can return the same name.
 */
#include "util/name_pool.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace Varnox {
namespace {
// Compared with the length before the number is added: "Quick Quill" has 11 characters and can
// grow to 13, while "Sneaky Pickle" with 13 stays as it is.
constexpr size_t kMaxLengthWithNumber = 11;
constexpr float kNumberChance = 0.4f;
}  // namespace

std::vector<std::string> NamePool::InitNamePool() {
  // Some texts are listed more than once on purpose: they come up more often.
  return {
    "Glimmer", "Quick Quill", "Goran", "Hip Hops", "General Tofu", "Mabel", "Tall Tilda",
    "Sneaky Pickle", "Mad Marta", "Wilma", "Wizard Wobble", "Fizzbang", "Hugo", "Ace Noodle",
    "Wee Willa", "Megasquonker", "Wobbler", "Bamboozlebee", "Caleb", "Constantine", "Yoyoyo",
    "Hot Sauce", "Kazoo", "Vera", "Mara", "Waffleking", "Top Toby", "Jonas", "Tiny Tank", "Red Rufus",
    "Tamsin", "Ooglebop", "Mighty Muffin", "Mira", "Juno", "Emeka", "Jolly Jim", "Doodlebug", "Luca",
    "Nana Nova", "Ninja Nell", "Zorblax", "Kid Comet", "Quibble", "Idris", "Ms Fizz", "Maximilian",
    "Juno", "Shy Shona", "Alba", "Petra", "Bartholomew", "Zainab", "Bea", "Iron Ida", "Humble Haddock",
    "Nico", "Rosa", "Grumbo", "Thea", "Luca", "Viktor", "Lena", "Soft Taco", "Grey Owl",
    "Sergeant Puff", "Ivo", "Puddlejump", "Thunderslipper", "Enzo", "Lil Pepper", "Fab Fabian",
    "Brrrrr", "Silent Toaster", "Anika", "Quinn", "Wanda", "Whizbit", "MmmmMmmm", "Nadia",
    "Countess Fizz", "Old Gus", "Imani", "Santiago", "Pepperjack", "Wanda", "Zap Zora", "Felix",
    "Tinkertop", "Ticktock", "Ines", "Zoomzoom", "Admiral Socks", "Odd Otto", "Yusuf", "Teodor",
    "Wild Wim", "Paper Dragon", "Crispy Cactus", "Astrid", "Xavier", "Cleo", "Kamila", "Turbotoad",
    "Omar", "Wobblebottom", "Cool Cato", "Malik", "Carmen", "Farah", "Fuzzbucket", "Sprocket", "Noor",
    "Squeaker", "Lotte", "Ilse", "Bartholomew", "Lone Loaf", "Florentina", "Gold Tooth", "Agnieszka",
    "Kenji", "Doc Dibble", "Ploof", "Big Tomas", "Auntie Ruth", "Hopscotch", "Fast Fern",
    "Dizzy Dumpling", "Esme", "Sad Sock", "Skedaddle", "Dmitri", "Rad Radish", "Ulla", "Baron Bubbles",
    "Milo", "Cosmic Walrus", "Mumbles", "Levi", "Pavel", "Uma", "Sly Sid", "Dario", "Zen Zed",
    "Gadgeteer", "Blue Moose", "Evangeline", "Yara", "Rania", "Gemma", "Kaito", "Dr Pickle",
    "Marmalade", "Pale Pip", "Soren", "Saanvi", "Farah", "Lars", "Flapdoodleton", "Dalia",
    "Professor Pie", "Whirligig", "Turbo Grandma", "Sir Snooze", "Velvet Hammock", "Mateo", "Arlo",
    "Snickerdoodle", "Anneliese", "Amara", "Bounceroo", "Jumbo Shrimpy", "Milo", "Valentina",
    "Uncle Bo", "Banana Burglar", "Lazy Lighthouse", "Captain Waffle", "Evangeline", "Leila",
    "Sir Wobble", "Ines", "Elif", "Big Barb", "Blipblop", "Mini Max", "Noble Noodle", "Bold Brie",
    "Hana", "Benedikt", "Bonkers", "Razzle", "Cold Toast", "Zofia", "Amara", "Queen Pancake",
    "Lord Bean", "Mabel", "Midnight Mango", "Jellybop", "Leila", "XoXoXoX", "Oskar", "Priya",
    "Noodlehat", "Tobias", "Quackers", "Selma", "Mr Crumbs", "Bea", "Edda", "Grim Gus", "Rufus",
    "Crumblet", "Pixelbun", "Lady Lark", "Pink Yak", "Bad Biscuit", "Mega Mo", "Bumblor",
    "Rusty Lanterns", "Odette", "Mopsy", "Snorkel", "Grumpy Teapot", "Wanda", "Elif", "Rafael", "Ada",
    "Zeno", "Nils", "Bruno", "Jasper", "Mateo", "Freya", "Lucky Lou", "Papa Pine", "Viktor", "Dame Dot",
    "Agnieszka", "Zigzagger",
  };
}

const std::vector<std::string>& NamePool::Entries() {
  // Initialised on first use. Callers share this one list, so code that removes entries has to
  // copy it first.
  static const std::vector<std::string> pool = InitNamePool();
  return pool;
}

// front() is valid because the pool is not empty, so asking for one name yields one.
std::string NamePool::GetName() { return GetRandomItems(1).front(); }

std::vector<std::string> NamePool::GetRandomItems(int count) {
  std::vector<std::string> working = Entries();
  // Keeps the loop from drawing out of an emptied list. A negative count passes through here and
  // ends as an empty result.
  count = std::min(count, static_cast<int>(working.size()));
  std::vector<std::string> result;
  // A negative count cast to size_t would ask for a huge reservation, which throws.
  if (count > 0) result.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::string name = working[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(working.size())))];
    std::string suffix;
    // The length test comes first, so a long name skips this draw; swapping the two would change
    // the names a seeded run gives.
    if (name.size() <= kMaxLengthWithNumber && engine::Random::Value() < kNumberChance) {
      suffix = std::to_string(engine::Random::Range(0, 100));
    }
    result.push_back(name + suffix);
    // Removes the first entry equal to the drawn text, not necessarily the drawn slot; with
    // repeated texts that fixes which entries the later indices reach.
    working.erase(std::find(working.begin(), working.end(), name));
  }
  return result;
}

std::vector<std::string> NamePool::GetRandomItems(int count, int limit) {
  std::vector<std::string> items = GetRandomItems(count);
  // Tested before the cast below, which would turn -1 into a huge size and leave the names uncut
  // without a message.
  if (limit < 0) {
    engine::Log::Errorf("NamePool: limit {} is below 0; names left uncut", limit);
    return items;
  }
  for (std::string& item : items) {
    // The cut can take digits of the number: "Hugo42" with limit 5 becomes "Hugo4", and limit 0
    // leaves empty strings.
    if (item.size() > static_cast<size_t>(limit)) item.resize(static_cast<size_t>(limit));
  }
  return items;
}

}  // namespace Varnox
