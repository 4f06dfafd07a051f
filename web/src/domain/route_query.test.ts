import { describe, expect, it } from 'vitest';
import type { ExcelData } from '@/bridge/records';
import type { RouteQuery } from './route_query';
import { mappingEntry, mappingPageQuery, newConversionQuery, queryList, workflowEntry, workflowReturnQuery } from './route_query';
import { sheetKey } from './sheet_key';

function file(name: string, type = ''): ExcelData {
  return { file_path: `/账套/${name}`, sheet_name: 'Sheet1', sheet_type: type };
}

// The router hands a one-element list back as a plain text.
function asRouterReturns(query: Record<string, string | string[]>): RouteQuery {
  return Object.fromEntries(
    Object.entries(query).map(([key, value]) => [key, Array.isArray(value) && value.length === 1 ? value[0] : value]),
  );
}

describe('route query', () => {
  it('reads lists however the router delivers them', () => {
    expect(queryList({ backOk: '0' }, 'backOk')).toEqual(['0']);
    expect(queryList({ backOk: ['0', '1'] }, 'backOk')).toEqual(['0', '1']);
    expect(queryList({}, 'backOk')).toEqual([]);
  });

  it('starts a new conversion from Home with a scan and the first marker', () => {
    const entry = workflowEntry(asRouterReturns(newConversionQuery('余额分借贷两列', '/账套')));
    expect(entry).toEqual({
      style: '余额分借贷两列',
      folder: '/账套',
      markers: ['0'],
      rescan: true,
      fileTable: [],
      chosenTypes: {},
      mapped: {},
      conversion: undefined,
    });
  });

  it('carries the workflow state through a mapping page and back', () => {
    const table = [file('余额.xlsx', '科目余额表'), file('凭证.xlsx')];
    const toMapping = asRouterReturns(
      mappingPageQuery({
        file: table[0],
        style: '余额以正负反应借贷方向',
        folder: '/账套',
        fileTable: table,
        chosenTypes: { [sheetKey('/账套/余额.xlsx', 'Sheet1')]: '科目余额表' },
        markers: ['0'],
        mapped: {},
        conversion: 7,
      }),
    );
    expect(mappingEntry(toMapping)).toEqual({
      filePath: '/账套/余额.xlsx',
      sheetName: 'Sheet1',
      sheetType: '科目余额表',
      style: '余额以正负反应借贷方向',
      folder: '/账套',
      markers: ['0'],
      conversion: 7,
    });

    const back = workflowEntry(asRouterReturns(workflowReturnQuery(toMapping, 'r1')));
    expect(back).toEqual({
      style: '余额以正负反应借贷方向',
      folder: '/账套',
      markers: ['0', 'r1'],
      rescan: false,
      fileTable: table,
      chosenTypes: { [sheetKey('/账套/余额.xlsx', 'Sheet1')]: '科目余额表' },
      mapped: { [sheetKey('/账套/余额.xlsx', 'Sheet1')]: { type: '科目余额表', requestId: 'r1' } },
      conversion: 7,
    });
    const unconfirmed = workflowEntry(asRouterReturns(workflowReturnQuery(toMapping, null)));
    expect(unconfirmed.markers).toEqual(['0', '0']);
    expect(unconfirmed.mapped).toEqual({});
    expect(workflowReturnQuery(toMapping, 'r1').filePath).toBe('/账套/余额.xlsx');
  });

  it('treats an unreadable file table or type record as empty', () => {
    const entry = workflowEntry({ inits: '0', fileTable: '[{"file_path":1}]', prevValue: 'not json' });
    expect(entry.fileTable).toEqual([]);
    expect(entry.chosenTypes).toEqual({});
    expect(workflowEntry({ inits: '0', mapped: '{"/a":"序时账"}', conversion: 'x' })).toMatchObject({ mapped: {}, conversion: undefined });
  });
});
