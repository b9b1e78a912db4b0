// Writes the outline workbook of tests/intersection/data/outlines.xlsx (see README.md there).
#include <xlsxwriter.h>
#include <stdio.h>
int main(void) {
    lxw_workbook *wb = workbook_new("/tmp/outlines-writer.xlsx");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "outlines");
    const char *names[] = {"도산대로 축", "테헤란로 축", "도곡로 축", "남부순환로 축"};
    worksheet_write_string(ws, 0, 0, "그룹ID", NULL);
    worksheet_write_string(ws, 0, 1, "그룹명칭", NULL);
    worksheet_write_string(ws, 0, 2, "SA_LATLNGS", NULL);
    for (int i = 1; i <= 4; ++i) {
        char outline[256];
        snprintf(outline, sizeof outline, "{\"type\":\"Feature\",\"properties\":{\"linkList\":\"%d\"},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[[127.0,37.5],[127.1,37.5],[127.1,37.6],[127.0,37.5]]]}}", i);
        worksheet_write_number(ws, i, 0, i, NULL);
        worksheet_write_string(ws, i, 1, names[i - 1], NULL);
        worksheet_write_string(ws, i, 2, outline, NULL);
    }
    return workbook_close(wb);
}
