// The route query: pages keep no state between visits, so what must survive
// a page change travels in the query of the next route. Values are texts,
// except the readiness markers (backOk, readyed), which are lists of texts;
// "mapped" is the JSON of the confirmed mappings and "conversion" the
// back end's identity of the conversion (get_conversion).
import type { ExcelData } from '@/bridge/records';
import type { ConfirmedMapping, ConfirmedMappings } from './confirmed_mappings';
import { isConfirmedMappings, withConfirmed } from './confirmed_mappings';
import type { ReadinessMarkers } from './readiness_markers';
import { FIRST_MARKERS, withMarker } from './readiness_markers';
import { sheetKey } from './sheet_key';

/** A query as the router hands it over: texts, or lists for repeated keys. */
export type RouteQuery = Readonly<Record<string, string | null | readonly (string | null)[] | undefined>>;
/** A query as pages build it for the next route. */
export type NextQuery = Record<string, string | string[]>;

/** One text of the query; the first when the key was repeated, "" when missing. */
export function queryText(query: RouteQuery, key: string): string {
  const value = query[key];
  if (Array.isArray(value)) return value[0] ?? '';
  return typeof value === 'string' ? value : '';
}

/** A list of the query. One element arrives as a plain text, none as no key at all. */
export function queryList(query: RouteQuery, key: string): string[] {
  const value = query[key];
  if (Array.isArray(value)) return value.filter((item): item is string => typeof item === 'string');
  return typeof value === 'string' ? [value] : [];
}

// A JSON text of the query, or `fallback` when it is missing or not readable.
function parsedJson<T>(query: RouteQuery, key: string, isValid: (value: unknown) => value is T, fallback: T): T {
  const text = queryText(query, key);
  if (text === '') return fallback;
  try {
    const value: unknown = JSON.parse(text);
    return isValid(value) ? value : fallback;
  } catch {
    return fallback;
  }
}

function isFileTable(value: unknown): value is ExcelData[] {
  return (
    Array.isArray(value) &&
    value.every(
      (row) =>
        typeof row === 'object' &&
        row !== null &&
        typeof row.file_path === 'string' &&
        typeof row.sheet_name === 'string' &&
        typeof row.sheet_type === 'string',
    )
  );
}

function isTypeRecord(value: unknown): value is Record<string, string> {
  return (
    typeof value === 'object' &&
    value !== null &&
    !Array.isArray(value) &&
    Object.values(value).every((type) => typeof type === 'string')
  );
}

/** Home → workflow page: a new conversion, scanned afresh. */
export function newConversionQuery(style: string, folder: string): NextQuery {
  return { selectType: style, folderPath: folder, inits: '1', backOk: [...FIRST_MARKERS] };
}

/** Workflow page → Home: the style and folder shown again. */
export function homeQuery(style: string, folder: string): NextQuery {
  return { selectType: style, folderPath: folder };
}

/** What the workflow page is built from. */
export interface WorkflowEntry {
  style: string;
  folder: string;
  markers: string[];
  /** True when the folder must be scanned afresh (coming from Home). */
  rescan: boolean;
  /** The file table coming back from a mapping page; empty when rescanning. */
  fileTable: ExcelData[];
  /** Sheet key (sheet_key.ts) → sheet type last chosen; empty when rescanning. */
  chosenTypes: Record<string, string>;
  /** Sheet key → the mapping confirmed for it; empty when rescanning. */
  mapped: Record<string, ConfirmedMapping>;
  /** The conversion the pages belong to; undefined until the scan has set it. */
  conversion: number | undefined;
}

function conversionOf(query: RouteQuery): number | undefined {
  const text = queryText(query, 'conversion');
  return /^\d+$/.test(text) ? Number(text) : undefined;
}

export function workflowEntry(query: RouteQuery): WorkflowEntry {
  const rescan = queryText(query, 'inits') === '1';
  return {
    style: queryText(query, 'selectType'),
    folder: queryText(query, 'folderPath'),
    markers: queryList(query, 'backOk'),
    rescan,
    fileTable: rescan ? [] : parsedJson(query, 'fileTable', isFileTable, []),
    chosenTypes: rescan ? {} : parsedJson(query, 'prevValue', isTypeRecord, {}),
    mapped: rescan ? {} : parsedJson(query, 'mapped', isConfirmedMappings, {}),
    conversion: rescan ? undefined : conversionOf(query),
  };
}

export interface MappingVisit {
  file: ExcelData;
  style: string;
  folder: string;
  fileTable: readonly ExcelData[];
  chosenTypes: Readonly<Record<string, string>>;
  markers: ReadinessMarkers;
  mapped: ConfirmedMappings;
  conversion: number | undefined;
}

/** Workflow page → a mapping page for one file. */
export function mappingPageQuery(visit: MappingVisit): NextQuery {
  return {
    filePath: visit.file.file_path,
    sheetName: visit.file.sheet_name,
    sheetType: visit.file.sheet_type,
    selectType: visit.style,
    folderPath: visit.folder,
    fileTable: JSON.stringify(visit.fileTable),
    prevValue: JSON.stringify(visit.chosenTypes),
    readyed: [...visit.markers],
    mapped: JSON.stringify(visit.mapped),
    ...(visit.conversion === undefined ? {} : { conversion: String(visit.conversion) }),
  };
}

/** What a mapping page reads from its query. */
export interface MappingEntry {
  filePath: string;
  sheetName: string;
  sheetType: string;
  style: string;
  folder: string;
  markers: string[];
  conversion: number | undefined;
}

export function mappingEntry(query: RouteQuery): MappingEntry {
  return {
    filePath: queryText(query, 'filePath'),
    sheetName: queryText(query, 'sheetName'),
    sheetType: queryText(query, 'sheetType'),
    style: queryText(query, 'selectType'),
    folder: queryText(query, 'folderPath'),
    markers: queryList(query, 'readyed'),
    conversion: conversionOf(query),
  };
}

/**
 * Mapping page → workflow page: one more marker (the id of the cleaning sent,
 * or "0"), the sheet confirmed when a cleaning was sent, and the file table,
 * chosen types, file, folder, style and conversion as received.
 */
export function workflowReturnQuery(mappingQuery: RouteQuery, sentRequestId: string | null): NextQuery {
  let mapped = parsedJson(mappingQuery, 'mapped', isConfirmedMappings, {});
  if (sentRequestId !== null) {
    const key = sheetKey(queryText(mappingQuery, 'filePath'), queryText(mappingQuery, 'sheetName'));
    mapped = withConfirmed(mapped, key, queryText(mappingQuery, 'sheetType'), sentRequestId);
  }
  const conversion = queryText(mappingQuery, 'conversion');
  return {
    selectType: queryText(mappingQuery, 'selectType'),
    filePath: queryText(mappingQuery, 'filePath'),
    folderPath: queryText(mappingQuery, 'folderPath'),
    inits: '0',
    fileTable: queryText(mappingQuery, 'fileTable'),
    prevValue: queryText(mappingQuery, 'prevValue'),
    backOk: withMarker(queryList(mappingQuery, 'readyed'), sentRequestId),
    mapped: JSON.stringify(mapped),
    ...(conversion === '' ? {} : { conversion }),
  };
}
