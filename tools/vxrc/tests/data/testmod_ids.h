// Ids of the test resource module.
#define IDD_SAMPLE 100
#define IDD_CLASSIC 101
#define IDC_NAME 1001
#define IDC_COPIES 1002
#define IDC_COLOR 1003
#define IDC_GROUP 1004
#define IDC_DUPLEX 1005
#define IDC_ONE 1006
#define IDC_TWO 1007
#define IDC_NOTE 1008
#define IDS_TITLE 7
// As a string id, 31 lands in block 31 / 16 + 1 = 2, in its last slot, 15; 7 lands in block 1.
#define IDS_LAST 31
#define IDB_SQUARE 204
#define IDI_DOT 300
