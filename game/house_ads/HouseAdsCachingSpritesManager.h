#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/scene/Node.h"
#include "game/house_ads/HouseAdsTypes.h"
#include "game/house_ads/RetryPolicy.h"

namespace velmora::QuilloryAdsManager {

// The six pictures that frame an image interstitial: fetched from the house-ad
// server once a run and written to P/{appId}/{language}/{name}.png only as a whole
// set; until then, and whenever a file is missing, the pictures shipped under
// "HouseAds/DefaultSprites/" serve.
class HouseAdsCachingSpritesManager : public Component {
  public:
    static constexpr const char* kHostName = "HouseAdsCachingSpritesManager";
    static constexpr const char* kScript = "GetStaticSprites.php";
    static constexpr const char* kDefaultFolder = "HouseAds/DefaultSprites/";
    static constexpr std::size_t kMaxPictureBytes = 1 << 20;
    static HouseAdsCachingSpritesManager* Instance();

    void Init(int appId, std::string language, int platform, std::string http,
              std::filesystem::path persistentFolder);
    void GetAllSpritesFromServer();
    // Hands the picture to use (a picture name for an Image) to the callback, at once.
    void GetCachedSprite(FileNameCachedSprite fileType,
                         const std::function<void(const std::string&)>& callback) const;
    std::string CachedSpritePicture(FileNameCachedSprite fileType) const;

    // The clock the retry waits are measured on (real time unless a test sets one).
    std::function<double()> clock;
    bool Busy() const;

  protected:
    void Update() override;

  private:
    struct Download {
        std::optional<FileNameCachedSprite> type;  // none: the list of addresses
        std::string url;
        int appId = 0;
        std::string language;
        RetryPolicy retry;
        HttpRequestToken transfer;
        bool done = false;
    };
    double Now() const;
    Download* Alive(std::optional<FileNameCachedSprite> type, const std::string& url);
    void Send(Download& d);
    void OnList(Download& d, bool ok, const std::string& text);
    void OnPicture(Download& d, bool ok, const std::string& bytes);
    void Fail(Download& d);
    void WriteCompleteSets();

    int appId_ = 0;
    std::string language_;
    int platform_ = 0;
    std::string http_;
    std::filesystem::path folder_;
    std::vector<std::unique_ptr<Download>> downloads_;
    std::map<std::pair<int, std::string>, std::map<int, std::string>> received_;
};

}  // namespace velmora::QuilloryAdsManager
