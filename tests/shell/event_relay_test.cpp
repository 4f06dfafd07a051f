/*
 * Checks how events travel from the code that emits them to the page. The relay holds messages
 * until the page is ready, then delivers them in order as JSON text with the event name and its
 * payload. A payload over the inline limit goes into the BlobStore, and the message carries just
 * the blob's id, which can be taken once. The store is also tested alone, for clearing and for
 * dropping blobs by age.
 */
#include "app/bridge/event_relay.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "common/json.h"

namespace tabrivo::app {
namespace {

// The relay comes last because it is built on the other two members, and so it is also destroyed
// before them. Its callback captures `this`, so a fixture must stay where it was made.
struct RelayFixture {
  BlobStore blobs;
  std::vector<std::string> delivered;
  EventRelay relay{blobs, [this](std::string message) { delivered.push_back(std::move(message)); }};
};

TEST(EventRelay, HoldsMessagesUntilThePageIsReady) {
  RelayFixture fixture;
  fixture.relay.emit("write_progress", R"("一")");
  fixture.relay.emit("write_progress", R"("二")");
  EXPECT_TRUE(fixture.delivered.empty());
  EXPECT_EQ(fixture.relay.held_count(), 2u);

  // Becoming ready hands over the held messages first, so they come before the event emitted next.
  fixture.relay.set_ready(true);
  fixture.relay.emit("change_finish", R"("完成")");
  EXPECT_EQ(fixture.delivered, (std::vector<std::string>{
                                   R"({"event":"write_progress","payload":"一"})",
                                   R"({"event":"write_progress","payload":"二"})",
                                   R"({"event":"change_finish","payload":"完成"})"}));

  // A reloading page listens again only when its bridge says so.
  fixture.relay.set_ready(false);
  fixture.relay.emit("write_error", R"("x")");
  EXPECT_EQ(fixture.delivered.size(), 3u);
  EXPECT_EQ(fixture.relay.held_count(), 1u);
}

TEST(EventRelay, LargePayloadBecomesOneShotBlob) {
  RelayFixture fixture;
  fixture.relay.set_ready(true);
  // The two quotes count towards the limit: this payload is exactly at it and stays inline, and
  // the next is one byte over.
  const std::string at_limit = "\"" + std::string(kInlinePayloadLimit - 2, 'a') + "\"";
  const std::string over_limit = "\"" + std::string(kInlinePayloadLimit - 1, 'b') + "\"";
  fixture.relay.emit("balance_data", at_limit);
  fixture.relay.emit("balance_data", over_limit);
  ASSERT_EQ(fixture.delivered.size(), 2u);

  const Json inline_message = Json::parse(fixture.delivered[0]);
  EXPECT_EQ(inline_message["payload"].get<std::string>().size(), kInlinePayloadLimit - 2);
  EXPECT_FALSE(inline_message.contains("blob"));

  const Json blob_message = Json::parse(fixture.delivered[1]);
  EXPECT_EQ(blob_message["event"], "balance_data");
  EXPECT_FALSE(blob_message.contains("payload"));
  const std::string id = blob_message["blob"].get<std::string>();
  // The blob is the payload's JSON text unchanged, quotes included.
  EXPECT_EQ(fixture.blobs.take(id), over_limit);
  EXPECT_EQ(fixture.blobs.take(id), std::nullopt) << "a blob is handed out once";
}

TEST(EventRelay, EventsFromManyWorkersAllArriveInPerThreadOrder) {
  RelayFixture fixture;
  constexpr int kThreads = 8;
  constexpr int kPerThread = 500;
  std::vector<std::thread> workers;
  for (int thread = 0; thread < kThreads; ++thread) {
    workers.emplace_back([&fixture, thread] {
      for (int index = 0; index < kPerThread; ++index) {
        fixture.relay.emit("tick", Json::array({thread, index}).dump());
        // Thread 0 switches the relay on after its event 250, while other threads may still be
        // emitting, so held and direct deliveries can meet. `delivered` has no lock of its own and
        // relies on the relay calling back one at a time.
        if (thread == 0 && index == kPerThread / 2) fixture.relay.set_ready(true);
      }
    });
  }
  for (auto& worker : workers) worker.join();
  fixture.relay.set_ready(true);

  ASSERT_EQ(fixture.delivered.size(), static_cast<std::size_t>(kThreads * kPerThread));
  // Holds the index expected next from each thread. Threads may interleave freely, but a lost,
  // doubled or swapped event breaks its own thread's count.
  std::vector<int> next(kThreads, 0);
  for (const std::string& message : fixture.delivered) {
    const Json payload = Json::parse(message)["payload"];
    const int thread = payload[0].get<int>();
    EXPECT_EQ(payload[1].get<int>(), next[thread]++);
  }
}

TEST(BlobStore, ClearDropsEveryBlob) {
  BlobStore blobs;
  const std::string first = blobs.put("1");
  const std::string second = blobs.put("2");
  EXPECT_NE(first, second);
  EXPECT_EQ(blobs.size(), 2u);
  blobs.clear();
  EXPECT_EQ(blobs.take(first), std::nullopt);
  EXPECT_EQ(blobs.size(), 0u);
}

TEST(BlobStore, BlobsNobodyFetchesAreDroppedAfterTheirLifetime) {
  BlobStore blobs;
  const std::string id = blobs.put(std::string(1000, 'x'));
  EXPECT_EQ(blobs.drop_older_than(std::chrono::hours(1)), 0u);
  EXPECT_EQ(blobs.size(), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The blob is at least 5 ms old after the sleep, so a lifetime of 1 ms has passed, whereas the
  // hour above had not.
  EXPECT_EQ(blobs.drop_older_than(std::chrono::milliseconds(1)), 1u);
  EXPECT_EQ(blobs.take(id), std::nullopt);
}

}  // namespace
}  // namespace tabrivo::app
