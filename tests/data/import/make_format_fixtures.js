// Writes the number-format fixture workbooks with two independent writers, ExcelJS and SheetJS
// (npm packages installed in a scratch folder, never in the repository):
//
//   cd /tmp/scratch && npm install exceljs xlsx
//   NODE_PATH=/tmp/scratch/node_modules node make_format_fixtures.js
//
// then make_format_fixtures.py converts them with LibreOffice and writes each case's
// expected.cells from LibreOffice's "as shown" CSV export.
const fs = require("fs");
const path = require("path");
const ExcelJS = require("exceljs");
const XLSX = require("xlsx");

const HERE = __dirname;
const rows = JSON.parse(fs.readFileSync(path.join(HERE, "format_rows.json"), "utf8"));

function folder(name) {
  const dir = path.join(HERE, name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

async function exceljsBook() {
  const wb = new ExcelJS.Workbook();
  // The hidden sheet must not be the active one, or LibreOffice shows it again.
  wb.views = [{ activeTab: 1, firstSheet: 1, visibility: "visible" }];
  const hidden = wb.addWorksheet("隠し", { state: "hidden" });
  hidden.getCell("A1").value = "読まれないシート";
  const ws = wb.addWorksheet("書式");
  rows.forEach((row, i) => {
    const r = i + 1;
    ws.getCell(r, 1).value = row.label;
    if (row.formula !== undefined) {
      const result = row.error ? { error: row.error } : row.result;
      ws.getCell(r, 2).value = { formula: row.formula, result };
      return;
    }
    row.values.forEach((v, j) => {
      const cell = ws.getCell(r, 2 + j);
      cell.value = v;
      if (row.code) cell.numFmt = row.code;
    });
  });
  wb.addWorksheet("別").getCell("A1").value = "二枚目の見えるシート";
  const dir = folder("formats_exceljs");
  await wb.xlsx.writeFile(path.join(dir, "book.xlsx"));
}

function sheetjsBooks() {
  const ws = {};
  let maxCol = 0;
  rows.forEach((row, i) => {
    ws[XLSX.utils.encode_cell({ r: i, c: 0 })] = { t: "s", v: row.label };
    if (row.formula !== undefined) {
      const cell = row.error
        ? { t: "e", v: { "#DIV/0!": 7, "#N/A": 42, "#VALUE!": 15 }[row.error], f: row.formula }
        : { t: typeof row.result === "boolean" ? "b" : "s", v: row.result, f: row.formula };
      ws[XLSX.utils.encode_cell({ r: i, c: 1 })] = cell;
      return;
    }
    row.values.forEach((v, j) => {
      const cell = typeof v === "string" ? { t: "s", v } : { t: "n", v };
      if (row.code) cell.z = row.code;
      ws[XLSX.utils.encode_cell({ r: i, c: 1 + j })] = cell;
      maxCol = Math.max(maxCol, 1 + j);
    });
  });
  ws["!ref"] = XLSX.utils.encode_range({ s: { r: 0, c: 0 }, e: { r: rows.length - 1, c: maxCol } });
  const wb = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(wb, ws, "書式");
  XLSX.writeFile(wb, path.join(folder("formats_sheetjs_xlsx"), "book.xlsx"), { bookType: "xlsx" });
  XLSX.writeFile(wb, path.join(folder("formats_sheetjs_xls"), "book.xls"), { bookType: "biff8" });
}

exceljsBook().then(sheetjsBooks);
