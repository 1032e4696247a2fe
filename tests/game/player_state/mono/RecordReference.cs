// Outside reference for the player record file: the runtime's own binary formatter
// writes and reads a PlayerData with the same members as the game's record.
//   mono RecordReference.exe write DIR   writes fresh.dat, custom.dat, pair.dat
//   mono RecordReference.exe read FILE   prints the record's members as name=value
using System;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

public enum GENDER { MALE = 1, FEMALE = 2 }

[Serializable]
public class PlayerData {
    public bool sound = true;
    public bool music = true;
    public int displayedInterstitialAdsNumber = 0;
    public int watchedV4VCAdsNumber = 0;
    public int completedGamesNumber = 0;
    public int gameRuns = 0;
    public int indexOfNextGameAd = 0;
    public bool gameRated = false;
    public bool adsDisabled = false;
    public int money = 0;
    public int gems = 30;
    public bool infinityGems = false;
    public string playerName = "";
    public GENDER playerGender = GENDER.MALE;
    public int playerAvatar = 1;
    public string userId = "";
    public string facebookId = "";
    public int levelsUnlocked = 0;
    public bool animateNewLevelUnlock = true;
    public string saveDate = "03/14/1924 17:07:09";
    public float storyModeMapNormalizedPosition = 0;
    public int lastVisitedWorldId = 0;
    public int worldIdOfLastShownBadge = 0;
    public int localNotificationDelayStateId = 0;
    public bool RODOAccepted = false;
    public int currentWorld = 1;
    public int currentLevel = 0;
    public int currentLevelTransition = 0;
    public string language = null;
    public int usedHints = 0;
}

[Serializable]
public class Pair {
    public PlayerData first;
    public PlayerData second;
}

public static class Program {
    static void Write(string path, object graph) {
        using (var f = File.Create(path)) new BinaryFormatter().Serialize(f, graph);
    }

    static PlayerData Custom() {
        var p = new PlayerData();
        p.sound = false;
        p.displayedInterstitialAdsNumber = 7;
        p.watchedV4VCAdsNumber = -3;
        p.completedGamesNumber = 42;
        p.gameRuns = 1000;
        p.indexOfNextGameAd = 2;
        p.gameRated = true;
        p.adsDisabled = true;
        p.money = int.MaxValue;
        p.gems = 0;
        p.infinityGems = true;
        p.playerName = "Zażółć \"gęślą\"\n";
        p.playerGender = GENDER.FEMALE;
        p.playerAvatar = 12;
        p.userId = "1234567890";
        p.facebookId = p.userId;  // one string object: written once, then referenced
        p.levelsUnlocked = 17;
        p.animateNewLevelUnlock = false;
        p.saveDate = "12/31/2023 23:59:58";
        p.storyModeMapNormalizedPosition = 0.375f;
        p.lastVisitedWorldId = 28;
        p.worldIdOfLastShownBadge = 5;
        p.localNotificationDelayStateId = int.MinValue;
        p.RODOAccepted = true;
        p.currentWorld = 29;
        p.currentLevel = 24;
        p.currentLevelTransition = 2;
        p.language = "pl";
        p.usedHints = 9;
        return p;
    }

    static string Quote(string s) {
        var b = new StringBuilder("\"");
        foreach (char c in s) {
            switch (c) {
                case '"': b.Append("\\\""); break;
                case '\\': b.Append("\\\\"); break;
                case '\n': b.Append("\\n"); break;
                case '\r': b.Append("\\r"); break;
                case '\t': b.Append("\\t"); break;
                case '\b': b.Append("\\b"); break;
                case '\f': b.Append("\\f"); break;
                default:
                    if (c < 0x20) b.AppendFormat("\\u{0:x4}", (int)c);
                    else b.Append(c);
                    break;
            }
        }
        return b.Append('"').ToString();
    }

    static string Format(object v) {
        if (v == null) return "null";
        if (v is bool) return (bool)v ? "true" : "false";
        if (v is float) return ((float)v).ToString("R", CultureInfo.InvariantCulture);
        if (v is string) return Quote((string)v);
        return Convert.ToString(v, CultureInfo.InvariantCulture);
    }

    public static int Main(string[] args) {
        if (args.Length == 2 && args[0] == "write") {
            Write(Path.Combine(args[1], "fresh.dat"), new PlayerData());
            Write(Path.Combine(args[1], "custom.dat"), Custom());
            var second = new PlayerData();
            second.money = 5;
            second.playerName = "second";
            Write(Path.Combine(args[1], "pair.dat"), new Pair { first = Custom(), second = second });
            return 0;
        }
        if (args.Length == 2 && args[0] == "read") {
            object graph;
            using (var f = File.OpenRead(args[1])) graph = new BinaryFormatter().Deserialize(f);
            var p = (PlayerData)graph;
            var output = new StreamWriter(Console.OpenStandardOutput(), new UTF8Encoding(false));
            foreach (FieldInfo field in typeof(PlayerData).GetFields())
                output.Write(field.Name + "=" + Format(field.GetValue(p)) + "\n");
            output.Flush();
            return 0;
        }
        Console.Error.WriteLine("usage: write DIR | read FILE");
        return 2;
    }
}
